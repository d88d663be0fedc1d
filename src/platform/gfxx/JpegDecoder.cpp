#include "platform/gfxx/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "core/Budgets.h"

namespace plat::gfxx {
namespace {

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Fail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (level -1) mean damaged data: fail on them too.
void OnMessage(j_common_ptr info, int level) {
    if (level < 0) {
        Fail(info);
    }
}

// What the header says.
struct JpegHeader {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int components = 0;
};

// Reads the header and, when pixels is given, the picture as B, G, R, A
// rows, once the header gives the size the pixels were sized for. Only
// plain C data lives in this frame, so a long jump out of libjpeg skips no
// destructor.
bool RunJpeg(const uint8_t* data, size_t size, uint8_t* pixels, JpegHeader* header, char* message) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = Fail;
    error.manager.emit_message = OnMessage;
    error.message[0] = '\0';
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", error.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const bool sized = pixels == nullptr || (info.image_width == header->width && info.image_height == header->height);
    header->width = info.image_width;
    header->height = info.image_height;
    header->components = info.num_components;
    if (pixels != nullptr && sized) {
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    if (!sized) {
        std::snprintf(message, JMSG_LENGTH_MAX, "not the picture described");
    }
    return sized;
}

// Markers of the frames libjpeg decodes: baseline, extended and
// progressive, with Huffman or arithmetic coding.
bool IsDecodedFrame(uint8_t marker) {
    return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

// Frames libjpeg does not decode, a stuffed zero outside any scan, and the
// end of the picture or its scan before a frame.
bool EndsTheSearch(uint8_t marker) {
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    return frame || marker == 0x00 || marker == 0xD9 || marker == 0xDA;
}

// Markers that stand alone, without a length.
bool StandsAlone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

uint32_t BigEndian16(const uint8_t* bytes) { return (uint32_t{bytes[0]} << 8) | bytes[1]; }

}  // namespace

bool DescribeJpeg(const uint8_t* data, size_t size, DecodedImage& image, std::string& why) {
    JpegHeader header;
    char message[JMSG_LENGTH_MAX] = {};
    if (!RunJpeg(data, size, nullptr, &header, message)) {
        why = std::string("JPEG header: ") + message;
        return false;
    }
    if (!SaneSize(header.width, header.height)) {
        why = "JPEG picture of an unusable size";
        return false;
    }
    if (uint64_t{header.width} * header.height > uint64_t{size} * kMostJpegPixelsPerFileByte) {
        why = "JPEG picture larger than its data can hold";
        return false;
    }
    image.fileFormat = D3DXIFF_JPG;
    image.format = header.components == 1 ? gfx::D3DFMT_L8 : gfx::D3DFMT_X8R8G8B8;
    image.hasAlpha = false;
    image.width = header.width;
    image.height = header.height;
    return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& image, FaceTexels faces, std::string& why) {
    JpegHeader header{image.width, image.height, 0};
    char message[JMSG_LENGTH_MAX] = {};
    if (!RunJpeg(data, size, reinterpret_cast<uint8_t*>(faces[0]), &header, message)) {
        why = std::string("JPEG data: ") + message;
        return false;
    }
    return true;
}

// The segments before the frame's are stepped over by their lengths, as
// libjpeg reads them; bytes between segments other than fill bytes are
// damage, which libjpeg warns of and the decoder refuses.
SizeInHead SizeOfJpeg(const uint8_t* head, size_t bytes, UINT& width, UINT& height) {
    size_t at = 2;
    while (true) {
        if (at >= bytes) {
            return SizeInHead::CutShort;
        }
        if (head[at] != 0xFF) {
            return SizeInHead::NotAPicture;
        }
        while (at < bytes && head[at] == 0xFF) {
            ++at;
        }
        if (at + 3 > bytes) {
            return SizeInHead::CutShort;
        }
        const uint8_t marker = head[at++];
        if (IsDecodedFrame(marker)) {
            // Length, sample precision, height, width.
            if (at + 7 > bytes) {
                return SizeInHead::CutShort;
            }
            height = BigEndian16(head + at + 3);
            width = BigEndian16(head + at + 5);
            return SaneSize(width, height) ? SizeInHead::Found : SizeInHead::NotAPicture;
        }
        if (EndsTheSearch(marker)) {
            return SizeInHead::NotAPicture;
        }
        if (!StandsAlone(marker)) {
            at += std::max<uint32_t>(BigEndian16(head + at), 2);
        }
    }
}

}  // namespace plat::gfxx
