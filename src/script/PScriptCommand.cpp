#include "script/PScriptCommand.h"

#include "core/PTokenizer.h"

CPScriptCommand CPScriptCommand::Build(const std::string& command, const std::string& params) {
    CPScriptCommand built{command, {}};
    CPTokenizer tokenizer(params, ",", true);
    for (std::string token; tokenizer.NextToken(token);) {
        built.params.push_back(token);
    }
    return built;
}
