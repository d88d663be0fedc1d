#include <gtest/gtest.h>

#include <string>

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
