#include "core/PApplication.h"
#include "platform/LargePages.h"

// The command line is not read; it is only handed on when the program
// starts itself again.
int main(int, char** argv) {
    plat::RestartWithLargePages(argv);
    new CPApplication;
    GetApplication()->RunApplication(nullptr);
    const int status = GetApplication()->ExitStatus();
    delete GetApplication();
    g_Exiting = 1;
    return status;
}
