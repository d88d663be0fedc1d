#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildWait.h"
#include "support/SourcePaths.h"

extern char** environ;

// Runs a program (looked up on the PATH when its name has no slash) with
// its standard output into a file; its status as WaitForChild tells it.
inline int RunProgram(const std::string& program, std::vector<std::string> args, const std::string& outputFile) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    return spawned == 0 ? WaitForChild(pid) : -1;
}

// What a program writes to its standard output, run as RunProgram runs it
// (a test fails when it does not end with 0).
inline std::string ProgramOutput(const std::string& program, const std::vector<std::string>& args) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bf-" + program + "-" + std::to_string(::getpid()) + ".txt");
    EXPECT_EQ(RunProgram(program, args, file.string()), 0) << program;
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    return text;
}

// Runs a host tool of the build tree, wherever the tests run from.
inline int RunTool(const std::string& name, std::vector<std::string> args, const std::string& outputFile = "tool.out") {
    return RunProgram((std::filesystem::path(BinaryDir()) / name).string(), std::move(args), outputFile);
}
