/*
 * Copies a command and its parameters back to back into one buffer.
 */
#include "script/PScriptCommand.h"

#include <algorithm>

void CPScriptCommand::Assign(std::string_view command, std::string_view params) {
    const size_t length = command.size() + params.size();
    // The buffer is reallocated only when the pair outgrows its capacity, and a shorter pair
    // reuses it.
    if (length > capacity_) {
        text_ = std::make_unique_for_overwrite<char[]>(length);
        capacity_ = length;
    }
    std::copy_n(command.data(), command.size(), text_.get());
    std::copy_n(params.data(), params.size(), text_.get() + command.size());
    length_ = length;
    commandLength_ = command.size();
}
