#include "script/PScriptCommand.h"

void CPScriptCommand::Assign(std::string_view command, std::string_view params) {
    text_.reserve(command.size() + params.size());
    text_.assign(command);
    text_.append(params);
    commandLength_ = command.size();
}

void CPScriptCommand::Clear() {
    text_.clear();
    commandLength_ = 0;
}
