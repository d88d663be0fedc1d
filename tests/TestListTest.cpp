#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "support/SourcePaths.h"

// Every parameterized case shows its parameter as readable text in the test
// list, never as the raw bytes the framework falls back to.
TEST(TestList, ParametersPrintAsText) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            const char* parameter = info.value_param();
            if (parameter != nullptr) {
                EXPECT_EQ(std::string(parameter).find("-byte object"), std::string::npos)
                    << suite.name() << "." << info.name();
            }
        }
    }
}

// Every entry of the build's test run (the shards, the suites of their own,
// the fuzz seed runs) has a time after which it fails as hung, so a hang
// shows as that entry's failure, not as the whole run stopped at the CI's
// limit.
TEST(TestList, EveryEntryOfTheRunHasATimeout) {
    std::ifstream in(BinaryDir() + "/CTestTestfile.cmake");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::regex entry(R"(add_test\(\[=\[([^\]]+)\]=\])");
    const std::regex timeout(R"re(set_tests_properties\(\[=\[([^\]]+)\]=\] PROPERTIES [^\n]* TIMEOUT "([0-9]+)")re");
    std::map<std::string, int> timeouts;
    for (auto at = std::sregex_iterator(text.begin(), text.end(), entry); at != std::sregex_iterator(); ++at) {
        timeouts[(*at)[1].str()] = 0;
    }
    for (auto at = std::sregex_iterator(text.begin(), text.end(), timeout); at != std::sregex_iterator(); ++at) {
        timeouts[(*at)[1].str()] = std::stoi((*at)[2].str());
    }
    ASSERT_TRUE(timeouts.count("GamePlay")) << "no test entries in " << BinaryDir();
    for (const auto& [name, seconds] : timeouts) {
        EXPECT_GT(seconds, 0) << name << " may hang the whole run";
    }
}
