#include "core/PApplication.h"

// The command line is not read.
int main() {
    new CPApplication;
    GetApplication()->RunApplication(nullptr);
    const int status = GetApplication()->ExitStatus();
    delete GetApplication();
    g_Exiting = 1;
    return status;
}
