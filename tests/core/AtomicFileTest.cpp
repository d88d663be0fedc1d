/*
 * Checks that saving through CPFileWriter replaces the file whole. Two forked processes each save
 * the same file 300 times, each writing 64 KiB of its own letter, while the parent reads the file
 * in a loop until the first writer exits. Every read must be one letter throughout and of full
 * size. Both children must exit 0, and afterwards the folder must hold only the save itself.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PFileWriter.h"
#include "support/ChildWait.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kSaves = 300;
constexpr size_t kFileSize = 64 * 1024;

// A child that saves the file kSaves times, every byte its own letter.
pid_t StartWriter(char letter) {
    // The child ends with _exit, so the test framework's exit handlers and static destructors run
    // only in the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::vector<uint8_t> bytes(kFileSize, static_cast<uint8_t>(letter));
        bool saved = true;
        for (int i = 0; i < kSaves; ++i) {
            CPFileWriter writer("Data\\Saves\\save0.sav");
            writer.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
            // Save is called before the &&, so every pass still saves after an earlier failure,
            // and any failure makes the exit code 1.
            saved = writer.Save() == plat::S_OK && saved;
        }
        ::_exit(saved ? 0 : 1);
    }
    return pid;
}

// Whole: every byte the same letter, as one writer saved it.
bool IsWhole(const std::vector<uint8_t>& bytes) {
    // The size check comes first, so an empty read fails before bytes[0] is touched.
    return bytes.size() == kFileSize && std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == bytes[0]; });
}

TEST(AtomicFileTest, TwoProcessesSavingOneFileAtOnceNeverLeaveItTorn) {
    const ScratchFolder folder;
    // The seed is one letter too, so a look taken before the first save counts as whole.
    WriteBytes("data/saves/save0.sav", std::vector<uint8_t>(kFileSize, 'o'));
    const pid_t first = StartWriter('a');
    const pid_t second = StartWriter('b');
    int torn = 0;
    int looks = 0;
    ChildWatch firstWatch(first);
    int firstStatus = 0;
    while (!firstWatch.Changed(firstStatus)) {
        torn += IsWhole(ReadBytes("data/saves/save0.sav")) ? 0 : 1;
        ++looks;
    }
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
    EXPECT_EQ(WaitForChild(second), 0);
    EXPECT_EQ(torn, 0) << "of " << looks << " looks while they saved";
    const std::vector<uint8_t> last = ReadBytes("data/saves/save0.sav");
    EXPECT_TRUE(IsWhole(last) && (last[0] == 'a' || last[0] == 'b'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("data/saves"), {}), 1) << "no temporary file stays";
}

}  // namespace
