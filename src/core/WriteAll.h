#pragma once

#include <cstddef>

// Writes every byte to the open file, going on after interruptions and
// short writes; false when the system takes no more (a size limit, a full
// disk), with errno telling why. The bytes taken before stay in the file.
bool WriteAll(int file, const void* bytes, size_t size);
