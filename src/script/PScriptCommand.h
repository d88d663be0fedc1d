#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/PTokenizer.h"

// A command queued for a script: its text and its parameter text, copied
// once from the sender into one buffer that the script's queue reuses. The
// parameters are split as they are read, straight from that buffer.
class CPScriptCommand {
public:
    void Assign(std::string_view command, std::string_view params);
    // Empties the command and keeps its memory.
    void Clear();

    std::string_view GetCommand() const { return std::string_view(text_).substr(0, commandLength_); }
    // Calls visit with each parameter in order, as a std::string_view valid
    // only during the call. The parameter text is split at "," with quotes
    // on: a quoted run keeps its commas, two commas give an empty
    // parameter, a trailing one none.
    template <typename Visit>
    void ForEachParam(Visit visit) const {
        CPTokenizer::ForEachToken(std::string_view(text_).substr(commandLength_), ",", true, visit);
    }

private:
    // The command text, then the parameter text.
    std::string text_;
    size_t commandLength_ = 0;
};
