// Parsing a model description from arbitrary bytes: no crash, no hang; a
// node finds the section of its own name, else that of its name without
// its number (as "wheel" serves "wheel12" and "wheel_3"), else an empty
// section; finding one changes nothing in the description, which every
// model built from it shares. Parsed inside a model's load, it is then
// refused at points spread over its parsing and gives back all it took.
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "RefusalSweep.h"
#include "core/PLog.h"
#include "core/TextUtils.h"
#include "scene/ModelDescription.h"

namespace {

// The first of the names that has a section, or null.
const ModelDescription::Section* FirstKnown(const ModelDescription& description, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (description.HasSection(name)) {
            return &description.SectionNamed(name);
        }
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GetLogStream()->SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::SweepInLoad("Model description fuzz", data, size, [data, size] {
        return !ModelDescription(data, static_cast<int32_t>(size)).GetMeshSpec().empty();
    });
    const ModelDescription description(data, static_cast<int32_t>(size));
    // Section names are lower case; the mesh entry, a name of the input,
    // stands for a section name here.
    std::string base = description.GetMeshSpec();
    ToLowerText(base);
    if (base.empty() || base.find_last_of("0123456789_") == base.size() - 1) {
        return 0;
    }
    const std::vector<std::vector<std::string>> nodes = {
        {base + "12", base}, {base + "_3", base + "_", base}, {base}};
    for (const std::vector<std::string>& names : nodes) {
        const ModelDescription::Section* const expected = FirstKnown(description, names);
        const ModelDescription::Section* const found = &description.SectionFor(names[0]);
        Check(expected != nullptr ? found == expected : found->empty() && !description.HasSection(names[0]));
    }
    return 0;
}
