// Every input of every fuzz target runs within one processor-time limit,
// under libFuzzer and in the plain seed program alike: both link with
// --wrap=LLVMFuzzerTestOneInput, so their call of the target's function
// comes here first.
#include <cstddef>
#include <cstdint>

#include "InputCpuLimit.h"

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made as the first input starts, on the thread that runs them all.
    static InputCpuLimit limit(InputCpuLimit::Configured());
    limit.Start();
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    limit.Stop();
    return result;
}
