#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "core/PTokenizer.h"

// A command queued for a script: its text and its parameter text, copied
// once from the sender into one buffer that the script's queue reuses. The
// parameters are split as they are read, straight from that buffer.
class CPScriptCommand {
public:
    // On a failed allocation the command is as it was.
    void Assign(std::string_view command, std::string_view params);

    std::string_view GetCommand() const { return {text_.get(), commandLength_}; }
    // Calls visit with each parameter in order, as a std::string_view valid
    // only during the call. The parameter text is split at "," with quotes
    // on: a quoted run keeps its commas, two commas give an empty
    // parameter, a trailing one none.
    template <typename Visit>
    void ForEachParam(Visit visit) const {
        CPTokenizer::ForEachToken({text_.get() + commandLength_, length_ - commandLength_}, ",", true, visit);
    }

private:
    // The command text, then the parameter text: two plain copies a send,
    // into memory that grows only for a longer pair.
    std::unique_ptr<char[]> text_;
    size_t capacity_ = 0;
    size_t length_ = 0;
    size_t commandLength_ = 0;
};
