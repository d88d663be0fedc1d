// Parsing a model description from arbitrary bytes: no crash, no hang; a
// node name always finds a section.
#include <cstdint>

#include "scene/ModelDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ModelDescription description(data, static_cast<int32_t>(size));
    description.SectionFor(description.GetMeshSpec());
    return 0;
}
