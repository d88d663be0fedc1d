#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The one way the game opens a file by name to read it. What is there is
// looked at before it is opened, so a device is never opened; it is opened
// without waiting, so a pipe with no writer stops nothing; and it is taken
// only when the open file is a plain file, whose size comes from the open
// file. Whatever is there and cannot be taken is one log line naming the
// file; nothing there is none.
class ReadDoor {
public:
    // How what cannot be taken is told: in a log line, or to the caller
    // alone (Refusal), for a reader that runs before the game may write its
    // log: a copy refused at the folder's lock leaves the playing copy's
    // log as it is.
    enum class Telling { kLogged, kToCallerOnly };

    // name is the file as log lines name it.
    ReadDoor(const std::string& hostPath, const std::string& name, Telling telling = Telling::kLogged);
    ~ReadDoor();
    ReadDoor(const ReadDoor&) = delete;
    ReadDoor& operator=(const ReadDoor&) = delete;

    bool IsOpen() const { return file_ >= 0; }
    // Nothing of that name is there.
    bool IsMissing() const { return missing_; }
    uint64_t Size() const { return size_; }
    // Once a whole read refused the file for its size.
    bool IsTooLarge() const { return tooLarge_; }
    // Why something there could not be opened, as its log line says; empty
    // when it opened or nothing is there.
    const std::string& Refusal() const { return refusal_; }
    // The system's error when looking at or opening what is there failed
    // (EACCES, EMFILE, EIO...); 0 otherwise. What could not be opened so
    // is not known to be missing.
    int OpenError() const { return openError_; }

    // Whether a file of size bytes may be read whole: no larger than
    // maxBytes, the most its kind can be, nor than what is left of the
    // budget of file bytes of the load under way. A refusal is logged.
    static bool Admits(const std::string& name, uint64_t size, uint64_t maxBytes);

    // The whole file into bytes (any buffer of bytes that resizes), refused
    // before a byte is read when Admits refuses its size. A file that is
    // shorter than it was when opened, or cannot be read, is logged and
    // false.
    template <class Buffer>
    bool ReadWhole(uint64_t maxBytes, Buffer& bytes) {
        tooLarge_ = IsOpen() && !Admits(name_, size_, maxBytes);
        if (!IsOpen() || tooLarge_) {
            return false;
        }
        bytes.resize(static_cast<size_t>(size_));
        return ReadAll(bytes.data(), bytes.size());
    }
    // Up to count bytes from offset; how many were there.
    size_t ReadAt(uint64_t offset, void* destination, size_t count) const;
    // The open file, for a reader that takes it over and closes it; the
    // door holds nothing after.
    int Release();
    // The open file, for a reader that opens it again through
    // /proc/self/fd while the door holds it.
    int Handle() const { return file_; }

private:
    void Open(const std::string& hostPath);
    void RefuseUnlessMissing(int error);
    void Refuse(const std::string& why);
    bool ReadAll(void* destination, size_t count) const;

    std::string name_;
    Telling telling_;
    std::string refusal_;
    int openError_ = 0;
    int file_ = -1;
    uint64_t size_ = 0;
    bool missing_ = false;
    bool tooLarge_ = false;
};
