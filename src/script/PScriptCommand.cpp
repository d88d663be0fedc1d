#include "script/PScriptCommand.h"

#include <algorithm>

#include "core/PTokenizer.h"

CPScriptCommand CPScriptCommand::Build(const std::string& command, const std::string& params) {
    CPScriptCommand built{command, {}};
    // At most one parameter more than there are commas.
    built.params.reserve(static_cast<size_t>(std::count(params.begin(), params.end(), ',')) + 1);
    CPTokenizer tokenizer(params, ",", true);
    for (std::string token; tokenizer.NextToken(token);) {
        built.params.push_back(token);
    }
    return built;
}
