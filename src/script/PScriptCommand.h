#pragma once

#include <string>
#include <string_view>
#include <vector>

// A command queued for a script: its text and its parameter strings.
struct CPScriptCommand {
    // The parameter text is split at "," with quotes on: a quoted run keeps
    // its commas, two commas give an empty parameter, a trailing one none.
    static CPScriptCommand Build(std::string_view command, std::string_view params);

    std::string command;
    std::vector<std::string> params;
};
