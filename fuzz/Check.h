#pragma once

// Stops the run on an input that breaks a property the harness checks,
// leaving the input behind as the crash.
inline void Check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}
