// The sky's vertex objects, bodies and the functions that hand its lighting
// to the renderer, on the recording device.
#include <gtest/gtest.h>

#include "DynamicSky/PSkyBody.h"
#include "DynamicSky/SkyRenderStates.h"
#include "Render/RenderDevice.h"
#include "SkyFixture.h"
#include "core/Budgets.h"
#include "support/LogCapture.h"

namespace skytest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

// A vertex that differs from the others only in x, so tests can tell vertices apart by position.
CPVertex At(float x) { return CPVertex{x, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0}; }

class SkyGeometryTest : public SkyFixture {
protected:
    // The recording device keeps each device call as a string in recording_.calls, which the tests
    // clear and then inspect.
    void SetUp() override { StartSky(true); }
};

// With the last argument true, Fill replaces the source vertices and indices but leaves the drawn
// copy alone: after the second fill, two drawn vertices remain, starting with x 1, while the
// source holds three ending in 9. With false, the drawn vertices are replaced too.
TEST_F(SkyGeometryTest, FillKeepsOrReplacesTheDrawnVertices) {
    CPVertexObject object;
    ASSERT_TRUE(object.Fill({At(1), At(2)}, {0, 1, 0}, false));
    EXPECT_EQ(object.GetDrawnVertices().size(), 2u);
    ASSERT_TRUE(object.Fill({At(7), At(8), At(9)}, {0, 1, 2}, true));
    EXPECT_EQ(object.GetDrawnVertices().size(), 2u);
    EXPECT_EQ(object.GetDrawnVertices()[0].x, 1.0f);
    EXPECT_EQ(object.GetSourceVertices()[2].x, 9.0f);
    ASSERT_TRUE(object.Fill({At(5)}, {0, 0, 0}, false));
    EXPECT_EQ(object.GetDrawnVertices()[0].x, 5.0f);
}

// One vertex past kMostSkyVertices, or one triangle past kMostSkyIndices, is refused with a "does
// not fit" log line, and the earlier single vertex and three indices stay as they were.
TEST_F(SkyGeometryTest, ListsBeyondTheBuffersAreRefusedAndNothingChanges) {
    CPVertexObject object;
    ASSERT_TRUE(object.Fill({At(1)}, {0, 0, 0}, false));
    LogCapture log;
    EXPECT_FALSE(object.Fill(std::vector<CPVertex>(kMostSkyVertices + 1), {0, 0, 0}, false));
    EXPECT_FALSE(object.Fill({At(2)}, std::vector<uint16_t>(kMostSkyIndices + 3), false));
    EXPECT_TRUE(log.Contains("does not fit"));
    EXPECT_EQ(object.GetDrawnVertices().size(), 1u);
    EXPECT_EQ(object.GetIndices().size(), 3u);
}

// Without an effect, the three vertices go straight to the device as one triangle. The device is
// set back afterwards so the fixture's teardown still has it.
TEST_F(SkyGeometryTest, DrawsPlainlyWithoutEffectAndFailsWithoutDevice) {
    CPVertexObject object;
    object.Fill({At(0), At(1), At(2)}, {0, 1, 2}, false);
    recording_.calls.clear();
    EXPECT_EQ(object.Draw(0.0f), S_OK);
    EXPECT_EQ(recording_.calls.back(), "DrawIndexedPrimitive(TRIANGLELIST, 0, 0, 3, 0, 1)");
    SetRenderDevice(nullptr);
    EXPECT_EQ(object.Draw(0.0f), E_FAIL);
    SetRenderDevice(render_->GetDevice());
}

// The extra reference keeps the first texture alive. After the second load and a garbage
// collection, Release returning 0 shows the object had let go of its own reference.
TEST_F(SkyGeometryTest, ASecondTextureReleasesTheFirst) {
    CPVertexObject object;
    ASSERT_EQ(object.LoadTexture("data/textures/sun.tga"), S_OK);
    Texture* first = object.GetTexture();
    first->AddRef();
    ASSERT_EQ(object.LoadTexture("data/textures/sky.tga"), S_OK);
    CollectGarbage();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(object.LoadTexture("data/textures/missing.tga"), S_OK) << "a missing file is no device error";
    EXPECT_EQ(object.GetTexture(), nullptr);
}

// The earlier sun texture is dropped even though the new load failed, and the log line carries the
// vertex object's tag.
TEST_F(SkyGeometryTest, APictureTheDeviceRefusesIsAnErrorAndLeavesNoTexture) {
    LogCapture log;
    WriteBytes("data/textures/broken.tga", Bytes("not a picture"));
    CPVertexObject object;
    ASSERT_EQ(object.LoadTexture("data/textures/sun.tga"), S_OK);
    EXPECT_TRUE(Failed(object.LoadTexture("data/textures/broken.tga")));
    EXPECT_EQ(object.GetTexture(), nullptr);
    EXPECT_TRUE(log.Contains("DynamicSky/VertexObject"));
}

// With two textures the index goes round from 0: 1, 0, 1. With two effect names only 0 and 1 can
// be selected, so 5 leaves the index at 0. A body with no textures can be stepped and built, and
// still has none.
TEST_F(SkyGeometryTest, BodyTexturesGoRoundAndBadEffectIndicesAreIgnored) {
    CPSkyBody body;
    body.SetEffectNames("data/effects/sun_add.fx", "data/effects/sun_blend.fx");
    body.AddTexture("data/textures/sun.tga");
    body.AddTexture("data/textures/sky.tga");
    body.Build(1.0f);
    for (const int expected : {1, 0, 1}) {
        body.NextTexture();
        EXPECT_EQ(body.GetTextureIndex(), expected);
    }
    body.SelectEffect(0);
    EXPECT_EQ(body.GetEffectIndex(), 0);
    body.SelectEffect(5);
    EXPECT_EQ(body.GetEffectIndex(), 0);
    CPSkyBody bare;
    bare.NextTexture();
    bare.Build(1.0f);
    EXPECT_EQ(bare.GetTexture(), nullptr);
}

// The pole's length of 2 plays no part: every place checked lies in the y 0 plane at the orbit
// distance of 10.
TEST_F(SkyGeometryTest, BodyFacesTheCentreAtTheOrbitsPlace) {
    CPSkyBody body;
    body.SetOrbit(D3DXVECTOR3(0, 2, 0), 10.0f, 0.0f);
    body.Build(1.0f);
    body.SetSize(2.0f);
    struct Case {
        float angleDegrees;
        D3DXVECTOR3 position;
    };
    // Half a turn puts the body on +x; less turns it down towards -z.
    for (const Case& c : {Case{180.0f, {10, 0, 0}}, Case{90.0f, {0, 0, -10}}, Case{270.0f, {0, 0, 10}}}) {
        body.SetOrbitAngle(c.angleDegrees * 3.14159265f / 180.0f);
        body.Update(0.0f);
        const D3DXVECTOR3& p = body.GetPosition();
        EXPECT_NEAR(p.x, c.position.x, 1e-4f) << c.angleDegrees;
        EXPECT_NEAR(p.y, c.position.y, 1e-4f) << c.angleDegrees;
        EXPECT_NEAR(p.z, c.position.z, 1e-4f) << c.angleDegrees;
        // The quad's corners sit around p, scaled by size x half size.
        float meanX = 0;
        float meanZ = 0;
        for (const CPVertex& v : body.GetDrawnVertices()) {
            meanX += v.x / 4.0f;
            meanZ += v.z / 4.0f;
        }
        EXPECT_NEAR(meanX, p.x, 1e-4f);
        EXPECT_NEAR(meanZ, p.z, 1e-4f);
    }
}

// Each colour channel is scaled to a byte and then divided by 256. For example, 0.5 becomes 127.5,
// which rounds to 128, giving 128/256. The fourth component is not carried into alpha, and the
// direction (0, 0, -2) is normalised to length 1.
TEST_F(SkyGeometryTest, SunLightTakesByteColoursOverTwoHundredFiftySixAndReachesTheDevice) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    SetSunLight(light, D3DXVECTOR3(0, 0, -2), D3DXVECTOR4(1.0f, 0.5f, 0.0f, 0.3f));
    EXPECT_FLOAT_EQ(light.Diffuse.r, 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.g, 128.0f / 256.0f);
    EXPECT_FLOAT_EQ(light.Specular.b, 0.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Direction.z, -1.0f);
    D3DLIGHT9 onDevice{};
    render_->GetDevice()->GetLight(0, &onDevice);
    EXPECT_EQ(onDevice.Diffuse.g, light.Diffuse.g);
    // A zero direction keeps the last one.
    SetSunLight(light, D3DXVECTOR3(0, 0, 0), D3DXVECTOR4(2.0f, -1.0f, 0.25f, 1.0f));
    EXPECT_EQ(light.Direction.z, -1.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.b, 64.0f / 256.0f);
}

// Channels are taken as 0 to 255 and cut to whole bytes: 10.9 gives 0x0A, 300 clamps to 0xFF and
// -5 to 0, and alpha is always 0xFF.
TEST_F(SkyGeometryTest, AmbientAndFogColoursBecomeOpaqueByteColours) {
    SetAmbientColour(10.9f, 300.0f, -5.0f);
    SetFogColour(1.0f, 2.0f, 255.0f);
    const DeviceState& state = render_->GetDevice()->State();
    EXPECT_EQ(state.renderStates[D3DRS_AMBIENT], 0xFF0AFF00u);
    EXPECT_EQ(state.renderStates[D3DRS_FOGCOLOR], 0xFF0102FFu);
    // Kept for a reset.
    render_->RestoreStates();
    EXPECT_EQ(render_->GetDevice()->State().renderStates[D3DRS_FOGCOLOR], 0xFF0102FFu);
}

// Exactly one Clear call reaches the device, with only the depth flag set, a depth of 1 and a
// stencil of 0.
TEST_F(SkyGeometryTest, ClearDepthBufferClearsDepthOnly) {
    recording_.calls.clear();
    ClearDepthBuffer();
    EXPECT_EQ(recording_.calls, (std::vector<std::string>{"Clear(ZBUFFER, 0xFF000000, 1, 0)"}));
}

}  // namespace
}  // namespace skytest
