#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A command queued for a script: its text and its parameters, copied once
// from the sender into one buffer that the script's queue reuses, and split
// as they are copied. The parameter text is split at "," with quotes on: a
// quoted run keeps its commas, two commas give an empty parameter, a
// trailing one none.
class CPScriptCommand {
public:
    void Assign(std::string_view command, std::string_view params);
    // Empties the command and keeps its memory.
    void Clear();

    std::string_view GetCommand() const { return std::string_view(text_).substr(0, commandLength_); }
    size_t ParamCount() const { return params_.size(); }
    // Parameter index (0-based, below ParamCount), valid until the command changes.
    std::string_view GetParam(size_t index) const {
        return std::string_view(text_).substr(params_[index].start, params_[index].length);
    }
    template <typename Visit>
    void ForEachParam(Visit visit) const {
        for (size_t index = 0; index < ParamCount(); ++index) {
            visit(GetParam(index));
        }
    }

private:
    struct Span {
        size_t start;
        size_t length;
    };

    // The command, the parameter text as sent, then the parameters that
    // had to be rebuilt (from quotes) rather than read where they stand.
    std::string text_;
    size_t commandLength_ = 0;
    std::vector<Span> params_;
};
