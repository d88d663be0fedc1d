/*
 * Begin refuses an already running task and clears its kill flag; End sets both.
 */
#include "core/PTask.h"

bool CPTask::Begin() {
    if (running_ != 0) {
        return false;
    }
    kill_ = 0;
    running_ = 1;
    return true;
}

void CPTask::End() {
    kill_ = 1;
    running_ = 0;
}
