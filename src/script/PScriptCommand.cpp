#include "script/PScriptCommand.h"

#include <functional>

#include "core/PTokenizer.h"

void CPScriptCommand::Assign(std::string_view command, std::string_view params) {
    Clear();
    text_.reserve(command.size() + params.size());
    text_.append(command).append(params);
    commandLength_ = command.size();
    // The sender's text is split, so the copy may grow for parameters that
    // had to be rebuilt; the others are found in the copy where they stand.
    const std::less_equal<const char*> notAfter;
    CPTokenizer::ForEachToken(params, ",", true, [&](std::string_view param) {
        const bool asSent =
            notAfter(params.data(), param.data()) && notAfter(param.data() + param.size(), params.data() + params.size());
        const size_t start = asSent ? commandLength_ + static_cast<size_t>(param.data() - params.data()) : text_.size();
        if (!asSent) {
            text_.append(param);
        }
        params_.push_back({start, param.size()});
    });
}

void CPScriptCommand::Clear() {
    text_.clear();
    commandLength_ = 0;
    params_.clear();
}
