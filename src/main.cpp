#include "core/PKernel.h"
#include "core/PRefObject.h"

int main() {
    CPKernel kernel;
    const int result = kernel.Run();
    CollectGarbage();
    return result;
}
