/*
 * Calls write until every byte is taken, retrying calls that were interrupted.
 */
#include "core/WriteAll.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

bool WriteAll(int file, const void* bytes, size_t size) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (size > 0) {
        const ssize_t written = ::write(file, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes 0 bytes counts as a failure, so the loop never spins without
        // progress.
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
