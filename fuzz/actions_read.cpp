// Reading "Actions.cfg" from arbitrary bytes: no crash, no hang, and the
// text the one writer makes of the bindings reads in again to the same
// bindings, so a rewrite loses nothing.
// Each read, swept (RefusalSweep.h), leaves nothing alive behind it.
#include <cstdint>
#include <string>

#include "Check.h"
#include "Input/NActionBindings.h"
#include "RefusalSweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzrefusal::Sweep(data, size, [data, size] {
        CNActionBindings bindings;
        bindings.Read(data, static_cast<int32_t>(size));
        const std::string written = bindings.Write();
        CNActionBindings again;
        again.Read(written.data(), static_cast<int32_t>(written.size()));
        Check(again.Write() == written && again.GetActionNames() == bindings.GetActionNames());
        return true;
    });
    return 0;
}
