// Every fuzz input runs within a limit on the processor time it uses, not
// on the wall clock: a machine too busy to run the fuzzer often stretches
// an input's wall time, never its processor time, while a file whose
// counts multiply into a large load still stops the run, naming the limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../fuzz/driver/InputCpuLimit.h"
#include "meshwriter/MeshWriter.h"
#include "support/OwnProcessorTime.h"
#include "support/SourcePaths.h"
#include "support/ToolRun.h"

namespace {

constexpr double kShortLimit = 0.05;
const char* const kPassed = "the input used more than 0.05 s of processor time";

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An input of the mesh target: a model whose levels of detail name four
// models thirty times each, nesting on up to the bytes a load may build
// models from, every one built from a mesh of 1400 vertices.
std::filesystem::path WriteMultiplyingModel() {
    std::string description = "mesh = big.msh\n";
    for (const char* model : {"a", "b", "c", "d"}) {
        for (int i = 0; i < 30; ++i) {
            description += "lod = " + std::string(model) + ".rdf,10\n";
        }
    }
    meshwriter::PlainNode big{"big", {}, {}, {}};
    for (int i = 0; i < 1400; ++i) {
        big.geometry.vertices.push_back(CPVertex{static_cast<float>(i % 40), static_cast<float>(i / 40), 0, 0, 0, 1,
                                                 0xFFFFFFFF, 0, 0, 0, 0, 0});
    }
    for (uint16_t i = 0; i < 1400 * 3 - 6; ++i) {
        big.geometry.indices.push_back(static_cast<uint16_t>(i / 3 + i % 3));
    }
    const std::vector<uint8_t> mesh = meshwriter::MeshWriter::PlainFile({big});
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("bf-multiplying-model-" + std::to_string(::getpid()) + ".bin");
    std::ofstream out(input, std::ios::binary);
    out << description << '\0';
    out.write(reinterpret_cast<const char*>(mesh.data()), static_cast<std::streamsize>(mesh.size()));
    return input;
}

// The mesh target's seed program on the input with the limit given, its
// standard error with its output; its status as WaitForChild tells it.
int RunMeshTarget(const std::string& limit, const std::filesystem::path& input, std::string& output) {
    const std::filesystem::path file = input.string() + ".out";
    const int status = RunProgram("env", {std::string(InputCpuLimit::kVariable) + "=" + limit, "sh", "-c",
                                          "exec \"$0\" \"$1\" 2>&1", BinaryDir() + "/fuzz_mesh_model", input.string()},
                                  file.string());
    output = FileText(file);
    std::filesystem::remove(file);
    return status;
}

TEST(FuzzInputCpuLimit, AFileWhoseCountsMultiplyStopsTheRunAtTheLimitNamingIt) {
    const std::filesystem::path input = WriteMultiplyingModel();
    std::string output;
    EXPECT_EQ(RunMeshTarget("0.05", input, output), 128 + SIGABRT) << output;
    EXPECT_NE(output.find(input.string()), std::string::npos) << output;
    EXPECT_NE(output.find(kPassed), std::string::npos) << output;
    EXPECT_NE(output.find(InputCpuLimit::kVariable), std::string::npos) << output;
    EXPECT_EQ(RunMeshTarget("5", input, output), 0) << output;
    EXPECT_NE(output.find("1 inputs ran"), std::string::npos) << output;
    std::filesystem::remove(input);
}

// In a process of its own, where nothing else runs.
TEST(FuzzInputCpuLimitDeathTest, WorkPastTheLimitEndsTheProcessSayingSo) {
    EXPECT_DEATH(
        {
            InputCpuLimit limit(kShortLimit);
            limit.Start();
            Spin(OwnProcessorSeconds() + 30.0);
        },
        kPassed);
}

TEST(FuzzInputCpuLimitDeathTest, WallTimePastTheLimitIsNoWork) {
    EXPECT_EXIT(
        {
            InputCpuLimit limit(kShortLimit);
            limit.Start();
            std::this_thread::sleep_for(std::chrono::duration<double>(kShortLimit * 10));
            limit.Stop();
            Spin(OwnProcessorSeconds() + kShortLimit * 2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
