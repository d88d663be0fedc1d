/*
 * Loads a file's bytes on first demand and serves cursor-based typed reads from them. LoadFirst
 * resolves the path and reads from disk if the read door opens; otherwise it looks the path up in
 * g_Archives. It remembers the status, so every later load call returns it. Readers built from
 * memory start loaded and skip all of this, and the span form reads the caller's bytes through
 * viewed_ instead of data_. Every read goes through Take, which clips the count to the bytes left
 * and logs the first overrun.
 */
#include "core/PFileReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PLog.h"
#include "core/PScrambler.h"
#include "core/PathResolver.h"
#include "core/ReadDoor.h"
#include "core/TextUtils.h"

namespace {

// Archive keys use single backslashes; a request is cut into components as
// for the disk, so "data/./x" and "data//x" find what the disk would.
std::string ArchiveKey(const std::string& path) {
    std::string key;
    // Joins the components with one backslash each, with none leading or trailing.
    for (const std::string& part : SplitPathComponents(path)) {
        key += key.empty() ? part : "\\" + part;
    }
    return key;
}

}  // namespace

CPFileReader::CPFileReader(const std::string& path, bool unscramble) : path_(path), unscramble_(unscramble) {
    // Lowercased so that disk and archive lookups see one spelling; readers built from memory keep
    // the name's case.
    ToLowerText(path_);
}

CPFileReader::CPFileReader(const std::string& name, const std::vector<uint8_t>& bytes)
    : status_(plat::S_OK), loaded_(true), data_(bytes.size()), path_(name), unscramble_(false) {
    // The copy belongs to the reader, so the caller's vector may change or go away afterwards.
    std::copy(bytes.begin(), bytes.end(), data_.begin());
}

CPFileReader::CPFileReader(const std::string& name, std::span<const uint8_t> bytes)
    : status_(plat::S_OK), loaded_(true), viewed_(bytes), path_(name), unscramble_(false) {}

plat::HRESULT CPFileReader::Load() { return LoadFirst(std::nullopt); }

plat::HRESULT CPFileReader::LoadHead(uint32_t bytes) { return LoadFirst(bytes); }

plat::HRESULT CPFileReader::LoadFirst(std::optional<uint32_t> head) {
    // A second call, whole or head, returns the first status and reads nothing more.
    if (loaded_) {
        return status_;
    }
    // Marked loaded before any failure return, so a failed load is never retried.
    loaded_ = true;
    data_.clear();
    std::string hostPath;
    if (!ResolveGameReadPath(path_, hostPath)) {
        return status_ = plat::E_FAIL;
    }
    ReadDoor door(hostPath, path_);
    // A file the door cannot open falls back to the archives, so a disk file wins over an archive
    // entry of the same path.
    if (!door.IsOpen()) {
        return status_ = LoadFromArchives(head);
    }
    return status_ = LoadFromDisk(door, head);
}

// A head is no whole file: it is not held to the file's budget.
plat::HRESULT CPFileReader::LoadFromDisk(ReadDoor& door, std::optional<uint32_t> head) {
    fileSize_ = door.Size();
    bool read = false;
    if (head) {
        // Clamped to the file's size, then shrunk to what ReadAt delivered, so a short read leaves
        // fewer bytes but still succeeds.
        data_.resize(static_cast<size_t>(std::min<uint64_t>(*head, fileSize_)));
        data_.resize(door.ReadAt(0, data_.data(), data_.size()));
        read = true;
    } else {
        read = door.ReadWhole(sizeLimit_, data_);
        // Only a whole read records a refusal for size.
        tooLarge_ = door.IsTooLarge();
    }
    if (unscramble_) {
        // Disk bytes are unscrambled only on request, and a head from its first byte.
        UnscrambleBuffer(data_.data(), data_.size());
    }
    return read ? plat::S_OK : plat::E_FAIL;
}

plat::HRESULT CPFileReader::LoadFromArchives(std::optional<uint32_t> head) {
    const std::string key = ArchiveKey(path_);
    for (const CPArchive& archive : g_Archives) {
        const CPArchiveEntry* entry = archive.Find(key);
        if (entry == nullptr) {
            continue;
        }
        fileSize_ = entry->size;
        // The entry's size is checked against the limit before anything is read; a head skips this
        // check.
        tooLarge_ = !head && !ReadDoor::Admits(path_, entry->size, sizeLimit_);
        if (tooLarge_) {
            return plat::E_FAIL;
        }
        switch (head ? archive.ReadEntryHead(*entry, *head, data_) : archive.ReadEntry(*entry, data_)) {
            case CPArchive::ReadResult::Ok:
                return plat::S_OK;
            case CPArchive::ReadResult::Failed:
                LogMessage(GetLogStream(), 0, "Short read of %s from archive %s", path_.c_str(),
                           archive.GetPath().c_str());
                return plat::E_FAIL;
            // An archive that could not be opened is passed over, and the search goes on to the
            // next.
            case CPArchive::ReadResult::NotOpened:
                break;
        }
    }
    // No archive held the key.
    return plat::E_FAIL;
}

void CPFileReader::Forget() {
    // Swapping with an empty buffer releases the memory, which clear alone may keep.
    ByteBuffer().swap(data_);
    viewed_.reset();
    cursor_ = 0;
}

// Advances the cursor by up to count bytes and returns how many exist.
uint32_t CPFileReader::Take(uint32_t count) {
    // The bytes left are the length minus the cursor, held at zero when the cursor is past the
    // end. For example, length 10, cursor 8 and count 4 give 2, and the cursor ends at 10.
    const uint32_t available = std::min<uint32_t>(count, GetLength() - std::min(cursor_, GetLength()));
    // Only the first overrun is logged, and overrun_ stays set afterwards.
    if (available < count && !overrun_) {
        overrun_ = true;
        LogMessage(GetLogStream(), 0, "File %s: read past its end at byte %u", path_.c_str(), cursor_);
    }
    cursor_ += available;
    return available;
}

plat::HRESULT CPFileReader::Read(void* destination, uint32_t count) {
    const uint32_t start = cursor_;
    const uint32_t available = Take(count);
    auto* out = static_cast<uint8_t*>(destination);
    if (available > 0) {
        std::memcpy(out, GetData() + start, available);
    }
    if (available < count) {
        // The missing tail is zeroed, so a short read never leaves stale bytes in the destination.
        std::memset(out + available, 0, count - available);
        return plat::E_FAIL;
    }
    return plat::S_OK;
}

plat::HRESULT CPFileReader::Skip(uint32_t count) { return Take(count) == count ? plat::S_OK : plat::E_FAIL; }

int32_t CPFileReader::ReadInt() {
    uint8_t bytes[4];
    Read(bytes, sizeof(bytes));
    // A short read fills the missing bytes with zeros, so reading at the end returns 0 or a
    // partial value.
    return static_cast<int32_t>(LoadLittleEndian32(bytes));
}

float CPFileReader::ReadFloat() {
    const int32_t bits = ReadInt();
    float value;
    // Copying the bits keeps the stored float exactly, where a cast would convert the integer's
    // value.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string CPFileReader::ReadString() {
    uint8_t lengthBytes[4];
    // Without a full length field there is no text; the cursor has still moved past the length
    // bytes that existed.
    if (plat::Failed(Read(lengthBytes, sizeof(lengthBytes)))) {
        return {};
    }
    const uint32_t start = cursor_;
    // start is taken before Take moves the cursor, and a length beyond the end is clipped to what
    // is left.
    const uint32_t available = Take(LoadLittleEndian32(lengthBytes));
    if (available == 0) {
        return {};
    }
    const char* text = reinterpret_cast<const char*>(GetData() + start);
    // strnlen stops at the first zero byte or at the bytes taken, so the text never runs past
    // them.
    return std::string(text, ::strnlen(text, available));
}
