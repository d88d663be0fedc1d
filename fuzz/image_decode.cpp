// Picture files of every format the texture loader reads: any bytes must
// decode or fail cleanly.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfxx/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::gfxx::DecodedImage image;
    std::string why;
    plat::gfxx::DecodeImage(data, size, image, why);
    return 0;
}
