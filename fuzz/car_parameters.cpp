// Reading a car's parameter tree from arbitrary text: no crash, no hang,
// and the wheel count stays within what a car can hold.
#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "game/CarParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    CarParameters params;
    CarReport report;
    ReadCarParameters(document, params, report);
    if (params.wheelCount < 0 || params.wheelCount > CarParameters::kMaxWheels) {
        __builtin_trap();
    }
    return 0;
}
