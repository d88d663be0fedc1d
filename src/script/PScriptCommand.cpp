#include "script/PScriptCommand.h"

#include "core/PTokenizer.h"

CPScriptCommand CPScriptCommand::Build(std::string_view command, std::string_view params) {
    return CPScriptCommand{std::string(command), CPTokenizer::Split(params, ",", true)};
}
