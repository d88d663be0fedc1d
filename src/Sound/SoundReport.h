#pragma once

#include "core/PLog.h"
#include "platform/PlatError.h"

// Reports a failed sound call of a source file; true when it failed.
inline bool ReportedSoundError(const char* source, int line, plat::HRESULT status, int level = 0) {
    if (plat::Failed(status)) {
        LogDXError(source, line, static_cast<uint32_t>(status), level);
        return true;
    }
    return false;
}
