#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfxx/ImageInfo.h"

namespace plat::gfxx {

// Little-endian reads over a byte range; a read past the end yields zero
// and marks the reader failed, so a decoder checks once at the end of a step.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }
    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }

    uint8_t U8() {
        const uint8_t* bytes = Take(1);
        return bytes != nullptr ? bytes[0] : 0;
    }
    uint16_t U16() {
        const uint8_t* bytes = Take(2);
        return bytes != nullptr ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)) : 0;
    }
    uint32_t U32() {
        const uint8_t* bytes = Take(4);
        return bytes != nullptr ? static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24)
                                : 0;
    }
    // The next bytes, or null when fewer are left.
    const uint8_t* Take(size_t count) {
        if (failed_ || count > Remaining()) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* bytes = data_ + position_;
        position_ += count;
        return bytes;
    }
    void Seek(size_t position) {
        if (position > size_) {
            failed_ = true;
            return;
        }
        position_ = position;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};

// The size a decoder's header reader finds in a file's first bytes, of a
// header with a width and a height: cut short when they end before the
// header does.
template <class Header>
SizeInHead SizeInHeader(const uint8_t* head, size_t bytes, bool (*read)(ByteReader&, Header&), UINT& width,
                        UINT& height) {
    ByteReader reader(head, bytes);
    Header header;
    if (!read(reader, header)) {
        return reader.Failed() ? SizeInHead::CutShort : SizeInHead::NotAPicture;
    }
    width = header.width;
    height = header.height;
    return SizeInHead::Found;
}

}  // namespace plat::gfxx
