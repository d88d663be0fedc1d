#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/ChildWait.h"
#include "support/SourcePaths.h"

extern char** environ;

// Starts the game of the build tree in the working folder, its output into
// outputFile ("game.out" unless named), or into the descriptor output when
// one is given; extraEnvironment entries ("NAME=value") replace the test's
// own, and a bare "NAME" leaves that variable out. A launcher given (a
// program and its words) starts the game in its turn.
inline pid_t StartGame(const std::vector<std::string>& extraEnvironment = {}, int output = -1,
                       const std::string& outputFile = "game.out", std::vector<std::string> launcher = {}) {
    launcher.push_back(BinaryDir() + "/brackenfold");
    std::vector<char*> argv;
    for (std::string& word : launcher) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::string& game = launcher.front();
    std::vector<std::string> entries;
    for (const std::string& extra : extraEnvironment) {
        if (extra.find('=') != std::string::npos) {
            entries.push_back(extra);
        }
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            replaced = replaced || (extra + "=").rfind(name, 0) == 0;
        }
        if (!replaced) {
            entries.push_back(text);
        }
    }
    std::vector<char*> environment;
    for (std::string& entry : entries) {
        environment.push_back(entry.data());
    }
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << game;
    return spawned == 0 ? pid : -1;
}

// The exit status of a started game, 128 + the signal that ended it, or -2
// when it hung (judged by its progress; the test has failed then).
inline int WaitForGame(pid_t pid) { return WaitForChild(pid); }

inline int RunGame() { return WaitForGame(StartGame()); }
