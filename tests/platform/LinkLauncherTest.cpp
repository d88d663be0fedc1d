/*
 * Checks which shortcut paths LinkLauncher opens and which it refuses. Each test gets a fresh
 * folder named after it, holding a game folder of shortcut files and one shortcut outside it. A
 * recording spawner stands in for starting programs, so the tests see the exact argument vectors;
 * the last test checks the real POSIX spawner.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/LinkLauncher.h"
#include "platform/PosixProcessSpawner.h"
#include "support/LogCapture.h"

using plat::win::LinkLauncher;

namespace {

namespace fs = std::filesystem;

// Records every argument vector and always reports a successful start.
class RecordingSpawner : public plat::win::ProcessSpawner {
public:
    bool Spawn(const std::vector<std::string>& argv) override {
        calls.push_back(argv);
        return true;
    }
    std::vector<std::vector<std::string>> calls;
};

// A game folder with shortcuts in it, and one shortcut beside it outside.
class LinkLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        base_ = fs::current_path() / ("link-" + name);
        fs::remove_all(base_);
        fs::create_directories(base_ / "game" / "data");
        Write("game/data/site.url", "[InternetShortcut]\r\nURL=https://example.org/a?b=1&c=2\r\n");
        Write("game/data/Plain.URL", "[InternetShortcut]\nURL=http://example.org/\n");
        Write("game/data/ftp.url", "[InternetShortcut]\nURL=ftp://example.org/\n");
        Write("game/data/script.url", "[InternetShortcut]\nURL=javascript:alert(1)\n");
        Write("game/data/file.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
        Write("game/data/spaced.url", "[InternetShortcut]\nURL=https://example.org/a b\n");
        Write("game/data/other.url", "[Other]\nURL=https://example.org/\n");
        Write("game/data/page.html", "<html></html>");
        Write("outside.url", "[InternetShortcut]\nURL=https://example.org/\n");
        // This link points back to the test's base folder, so "data/up/outside.url" reaches a
        // shortcut outside the game folder through a path that looks inside it.
        fs::create_directory_symlink(base_, base_ / "game" / "data" / "up");
    }
    void TearDown() override { fs::remove_all(base_); }

    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(base_ / relative, std::ios::binary) << text;
    }

    fs::path base_;
    RecordingSpawner spawner_;
};

}  // namespace

TEST_F(LinkLauncherTest, GoodAddressGoesToXdgOpenAsOneArgument) {
    const LinkLauncher launcher(base_ / "game", spawner_);
    EXPECT_TRUE(launcher.Open("data\\site.url"));
    EXPECT_TRUE(launcher.Open("data/Plain.URL"));
    // Backslashes are accepted as separators and path case is ignored, so this finds Plain.URL.
    // Windows line endings are stripped from the address, and the address is passed whole as
    // xdg-open's only argument.
    EXPECT_TRUE(launcher.Open("DATA\\plain.url"));
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", "https://example.org/a?b=1&c=2"},
        {"xdg-open", "http://example.org/"},
        {"xdg-open", "http://example.org/"},
    };
    EXPECT_EQ(spawner_.calls, expected);
}

TEST_F(LinkLauncherTest, RefusesUnsafePathsAndAddresses) {
    const std::string outside = (base_ / "outside.url").string();
    // These cases cover an empty path, escapes through "..", absolute paths, a drive letter or a
    // leading slash, and the symlinked folder in either case. They also cover a missing file,
    // schemes other than http or https, an address with a space, the wrong section, a file that is
    // not a shortcut, and a trailing newline. Each must log a refusal and start nothing.
    const char* const refused[] = {
        "",
        "..\\outside.url",
        "data/../../outside.url",
        outside.c_str(),
        "C:\\game\\data\\site.url",
        "data/up/outside.url",
        "data/UP/outside.url",
        "/data/site.url",
        "data/missing.url",
        "data/ftp.url",
        "data/script.url",
        "data/file.url",
        "data/spaced.url",
        "data/other.url",
        "data/page.html",
        "data/site.url\n",
    };
    const LinkLauncher launcher(base_ / "game", spawner_);
    for (const char* path : refused) {
        LogCapture log;
        EXPECT_FALSE(launcher.Open(path)) << path;
        EXPECT_TRUE(log.Contains("Link refused")) << path;
    }
    EXPECT_TRUE(spawner_.calls.empty());
}

TEST(PosixProcessSpawnerTest, MissingProgramIsReported) {
    LogCapture log;
    plat::win::PosixProcessSpawner spawner;
    // A program that cannot be found makes Spawn return false and log the program's name.
    EXPECT_FALSE(spawner.Spawn({"brackenfold-no-such-program"}));
    EXPECT_TRUE(log.Contains("Cannot start brackenfold-no-such-program"));
}
