// A texture or buffer name a backend hands out, held bare across an
// allocation a load may be refused at, is left behind, and the refusal
// sweep says so, on OpenGL as over a recording, whose names are counters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/AssetLoad.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxFixture.h"
#include "support/RefusalSweep.h"

namespace gfxtest {
namespace {

struct NameCase {
    const char* name;
    bool recording;
    bool texture;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class DriverNamesTest : public DeviceFixture, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override { Open(GetParam().recording); }

    // A load that names a texture or buffer and fills a table before it
    // gives the name back: refused at the table, it never does.
    bool HoldNameBare() {
        Backend& backend = device_->GetBackend();
        const bool texture = GetParam().texture;
        return AssetLoad::Build("Model bare", [&](AssetLoad&) {
            const BackendHandle name =
                texture ? backend.CreateTexture(TextureSpec{4, 4}) : backend.CreateBuffer(64, false);
            const std::vector<uint32_t> table(16, name);
            texture ? backend.DestroyTexture(name) : backend.DestroyBuffer(name);
            return table.back() != 0;
        });
    }
};

TEST_P(DriverNamesTest, HeldBareAcrossARefusalIsLeftBehind) {
    const refusal::Outcome outcome = refusal::Sweep([this] { return HoldNameBare(); });
    ASSERT_EQ(outcome.faults.size(), 1u) << ::testing::PrintToString(outcome.faults);
    const std::string& fault = outcome.faults.front();
    const std::string point = "a refusal at point " + std::to_string(outcome.points - 1) + " of ";
    EXPECT_EQ(fault.rfind(point, 0), 0u) << fault;
    EXPECT_NE(fault.find("driver names "), std::string::npos) << fault;
    EXPECT_TRUE(outcome.madeWithRoom);
}

INSTANTIATE_TEST_SUITE_P(Backends, DriverNamesTest,
                         ::testing::Values(NameCase{"RecordingTexture", true, true},
                                           NameCase{"RecordingBuffer", true, false},
                                           NameCase{"GlTexture", false, true}, NameCase{"GlBuffer", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfxtest
