// Reading "Actions.cfg" from arbitrary bytes: no crash, no hang, and the
// text the one writer makes of the bindings reads in again to the same
// bindings, so a rewrite loses nothing.
#include <cstdint>
#include <string>

#include "Input/NActionBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNActionBindings bindings;
    bindings.Read(data, static_cast<int32_t>(size));
    const std::string written = bindings.Write();
    CNActionBindings again;
    again.Read(written.data(), static_cast<int32_t>(written.size()));
    if (again.Write() != written || again.GetActionNames() != bindings.GetActionNames()) {
        __builtin_trap();
    }
    return 0;
}
