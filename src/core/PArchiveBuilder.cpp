/*
 * Packs files added by path into one archive image. AddFile builds a name tree in memory, and
 * Build walks it depth first, writing each node's record into a directory buffer and each file's
 * bytes into a data buffer. The archive is then a magic word, the directory's length, the
 * scrambled directory and the data, with every number little-endian. File records hold offsets
 * into the data block, so the directory can be scrambled whole after the walk without moving
 * anything.
 */
#include "core/PArchiveBuilder.h"

#include <cstdint>

#include "core/LittleEndian.h"
#include "core/PArchive.h"
#include "core/PScrambler.h"

namespace {

// Writes value as four little-endian bytes at the end of out; every number in the archive is
// written this way.
void Append32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian32(value, bytes);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

CPArchiveBuilder::CPArchiveBuilder(const std::string& rootName) : rootName_(rootName) {}

void CPArchiveBuilder::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Leading and doubled separators give empty parts, which are skipped. Each other part names a
    // folder, made on first use by the map's operator[].
    Node* node = &root_;
    std::string part;
    for (const char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) {
                node = &node->children[part];
            }
            part.clear();
        } else {
            part += c;
        }
    }
    // What follows the last separator is the file, and adding the same path again replaces its
    // bytes. For example, "a/b\\c" descends into a, then b, and stores c.
    Node& file = node->children[part];
    file.bytes = bytes;
    file.file = true;
}

bool CPArchiveBuilder::Lay(const std::string& name, const Node& node, std::vector<uint8_t>& directory,
                           std::vector<uint8_t>& data) {
    // Each record opens with the name's length and its bytes, with no terminator.
    Append32(directory, static_cast<uint32_t>(name.size()));
    directory.insert(directory.end(), name.begin(), name.end());
    if (node.file) {
        // Checked before appending, so the offset written below always fits a signed 32-bit
        // number.
        if (data.size() > INT32_MAX) {
            return false;
        }
        // A file record holds its offset from the data block's start, its size, then a zero. For
        // example, with 100 data bytes laid, a 20-byte file gets offset 100 and leaves 120.
        Append32(directory, static_cast<uint32_t>(data.size()));
        Append32(directory, static_cast<uint32_t>(node.bytes.size()));
        Append32(directory, 0);
        const size_t start = data.size();
        data.insert(data.end(), node.bytes.begin(), node.bytes.end());
        // Only this file's range is scrambled, as a buffer of its own starting from its first
        // byte.
        ScrambleBuffer(data.data() + start, node.bytes.size());
        return true;
    }
    // All-ones where a file's offset would stand marks a folder, followed by a zero and the child
    // count. The children's records come right after, in the map's byte order of names.
    Append32(directory, static_cast<uint32_t>(-1));
    Append32(directory, 0);
    Append32(directory, static_cast<uint32_t>(node.children.size()));
    for (const auto& [childName, child] : node.children) {
        if (!Lay(childName, child, directory, data)) {
            return false;
        }
    }
    return true;
}

bool CPArchiveBuilder::Build(std::vector<uint8_t>& archive) const {
    std::vector<uint8_t> directory;
    std::vector<uint8_t> data;
    // When Lay fails, archive is left untouched.
    if (!Lay(rootName_, root_, directory, data)) {
        return false;
    }
    // The directory is scrambled once, as one buffer, after every record is in it.
    ScrambleBuffer(directory.data(), directory.size());
    archive.clear();
    // The 8 bytes are the magic and the directory length.
    archive.reserve(8 + directory.size() + data.size());
    Append32(archive, CPArchive::kMagic);
    Append32(archive, static_cast<uint32_t>(directory.size()));
    archive.insert(archive.end(), directory.begin(), directory.end());
    archive.insert(archive.end(), data.begin(), data.end());
    return true;
}
