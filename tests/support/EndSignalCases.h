#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

// The signals that ask the game to end, as a table of cases.
struct EndSignalCase {
    const char* name;
    int signal;
};

inline std::ostream& operator<<(std::ostream& out, const EndSignalCase& c) { return out << c.name; }

inline auto EndSignalCases() {
    return ::testing::Values(EndSignalCase{"Interrupt", SIGINT}, EndSignalCase{"Terminate", SIGTERM},
                             EndSignalCase{"HangUp", SIGHUP});
}

inline std::string EndSignalCaseName(const ::testing::TestParamInfo<EndSignalCase>& info) { return info.param.name; }
