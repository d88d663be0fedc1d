// Loading a description document from arbitrary bytes: no crash, no hang;
// a failed load leaves the document empty.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "core/PLog.h"
#include "scene/DescriptionDocument.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    std::filesystem::create_directories("data/descriptions");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* const file = std::fopen("data/descriptions/fuzz.xml", "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    TiXmlDocument document;
    if (!LoadDescriptionDocument("fuzz.xml", document) && document.FirstChild() != nullptr) {
        __builtin_trap();
    }
    return 0;
}
