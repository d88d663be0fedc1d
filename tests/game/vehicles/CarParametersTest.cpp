/*
 * Runs XML documents through ReadCarParameters and checks the CarParameters and CarReport it
 * fills. Each TreeCase pairs a document's text with a check callback. The one parameterized test
 * parses that text with TinyXML, reads it into freshly constructed params and report, then hands
 * both to the check. The cases expect defaults where elements are missing, and they expect the
 * wheel count to be cut and clamped. They also expect non-finite values and values beyond a float
 * to be refused, text attributes to follow their case rules, and the report to be filled only
 * under set conditions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <tinyxml.h>

#include "game/vehicles/CarFixture.h"
#include "game/vehicles/CarParameters.h"

namespace {

// The name is printed by PrintTo and returned as the test's name at instantiation, so it must be
// unique and a valid gtest identifier.
struct TreeCase {
    const char* name;
    std::string document;
    // Takes both outputs, so a case can check physics values and report values together.
    std::function<void(const CarParameters&, const CarReport&)> check;
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class CarParameterTree : public testing::TestWithParam<TreeCase> {};

TEST_P(CarParameterTree, ReadsAsTheDocumentSays) {
    TiXmlDocument document;
    document.Parse(GetParam().document.c_str());
    // Both start default-constructed, so any field the document leaves alone or the reader refuses
    // should still hold the value the checks treat as its default, for example frontSpring 140.
    CarParameters params;
    CarReport report;
    ReadCarParameters(document, params, report);
    GetParam().check(params, report);
}

const TreeCase kTreeCases[] = {
    {"NoPhysicsElementKeepsEveryDefault", "<render/>",
     [](const CarParameters& p, const CarReport& r) {
         // The physics element is absent, so every expected value here is the reader's starting
         // value.
         EXPECT_EQ(p.wheelCount, 4);
         EXPECT_EQ(p.suspensionLength, 1.5f);
         EXPECT_EQ(p.wheelRadius, 0.5f);
         EXPECT_EQ(p.frontSpring, 140.0f);
         EXPECT_EQ(p.rearSpring, 150.0f);
         EXPECT_EQ(p.damping, 150.0f);
         EXPECT_EQ(p.frontGrip, 100.0f);
         EXPECT_EQ(p.rearGrip, 240.0f);
         EXPECT_EQ(p.slideLimit, 0.9f);
         EXPECT_EQ(p.frontAcceleration, 100.0f);
         EXPECT_EQ(p.rearAcceleration, 100.0f);
         EXPECT_EQ(p.yawFactor, 0.0f);
         EXPECT_EQ(p.pitchFactor, 0.1f);
         EXPECT_FALSE(p.debug);
         EXPECT_FALSE(r.present);
     }},
    {"EveryElementOfSeveralTopLevelOnesIsRead", car_test::kFullDescription,
     [](const CarParameters& p, const CarReport& r) {
         EXPECT_EQ(p.wheelCount, 4);
         EXPECT_EQ(p.sensorInset, 0.25f);
         EXPECT_EQ(p.sensorHeight, 0.3f);
         EXPECT_EQ(p.suspensionLength, 1.2f);
         EXPECT_EQ(p.wheelRadius, 0.4f);
         EXPECT_EQ(p.frontMinOffset, 0.2f);
         EXPECT_EQ(p.rearMinOffset, 0.1f);
         EXPECT_EQ(p.width, 1.8f);
         EXPECT_FALSE(p.fixedAtMinimum || p.fixedAtMaximum);
         EXPECT_EQ(p.frontSpring, 141.0f);
         EXPECT_EQ(p.rearSpring, 151.0f);
         EXPECT_EQ(p.damping, 152.0f);
         EXPECT_EQ(p.maxForwardSpeed, 31.0f);
         EXPECT_EQ(p.maxReverseSpeed, 16.0f);
         EXPECT_EQ(p.frontAcceleration, 101.0f);
         EXPECT_EQ(p.rearAcceleration, 102.0f);
         EXPECT_EQ(p.brakeForce, 103.0f);
         EXPECT_EQ(p.frontGrip, 104.0f);
         EXPECT_EQ(p.rearGrip, 241.0f);
         EXPECT_EQ(p.slideLimit, 0.8f);
         EXPECT_EQ(p.yawFactor, 0.5f);
         EXPECT_EQ(p.pitchFactor, 0.2f);
         EXPECT_EQ(p.shadowName, "shadow_car.tga");
         EXPECT_TRUE(r.present);
         // The report fields are filled only because the full description gives the speed element
         // an angle.
         EXPECT_EQ(r.angle, 0.5f);
         EXPECT_EQ(r.fovDiv, 1.5f);
         EXPECT_EQ(r.accelBack, 2.0f);
         EXPECT_EQ(r.speedBack, 4.25f);
     }},
    {"FixedIsLowerCasedFirst", R"(<physics><geometry><wheels fixed="MAX"/></geometry></physics>)",
     [](const CarParameters& p, const CarReport&) {
         // "MAX" counts as the maximum, so the text is expected to be lower-cased before it is
         // compared.
         EXPECT_TRUE(p.fixedAtMaximum);
         EXPECT_FALSE(p.fixedAtMinimum);
     }},
    {"DebugTextIsCaseSensitive", R"(<physics debug="TRUE"/>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_FALSE(p.debug); }},
    {"DebugTrueDrawsLines", R"(<physics debug="true"/>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_TRUE(p.debug); }},
    {"WheelCountIsCutTowardZero", R"(<physics><geometry><wheels count="2.9"/></geometry></physics>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_EQ(p.wheelCount, 2); }},
    {"WheelCountAboveEightIsEight", R"(<physics><geometry><wheels count="12"/></geometry></physics>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_EQ(p.wheelCount, 8); }},
    {"NegativeWheelCountIsNone", R"(<physics><geometry><wheels count="-3e30"/></geometry></physics>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_EQ(p.wheelCount, 0); }},
    {"NoNumberOrNoFiniteNumberKeepsTheValue",
     R"(<physics><geometry><wheels length="long" radius="nan" width="inf"/></geometry></physics>)",
     [](const CarParameters& p, const CarReport&) {
         // "long" is not a number, and nan and inf are not finite. Each field keeps its earlier
         // value, and width is expected to be 0 from the start.
         EXPECT_EQ(p.suspensionLength, 1.5f);
         EXPECT_EQ(p.wheelRadius, 0.5f);
         EXPECT_EQ(p.width, 0.0f);
     }},
    {"ANumberBeyondAFloatKeepsTheValue",
     R"(<physics><params><wheels spring1="1e300" spring2="-4e38"/><speed angle="1e39"/></params></physics>)",
     [](const CarParameters& p, const CarReport& r) {
         // 1e300 and -4e38 lie beyond a float's range of about ±3.4e38, so both springs keep their
         // defaults.
         EXPECT_EQ(p.frontSpring, 140.0f);
         EXPECT_EQ(p.rearSpring, 150.0f);
         // The angle of 1e39 is refused as well, so the report is never marked present.
         EXPECT_FALSE(r.present);
     }},
    {"FewerWheelsMayEachBeStiffer",
     R"(<physics><geometry><wheels count="2"/></geometry><params><wheels spring1="20000" damping="600"/></params>
        </physics>)",
     [](const CarParameters& p, const CarReport&) {
         // With two wheels, a spring of 20000 and a damping of 600 are both taken.
         EXPECT_EQ(p.frontSpring, 20000.0f);
         EXPECT_EQ(p.damping, 600.0f);
     }},
    {"EightWheelsEachCarryAnEighth",
     R"(<physics><geometry><wheels count="8"/></geometry><params><wheels spring1="6000" damping="200"/></params>
        </physics>)",
     [](const CarParameters& p, const CarReport&) {
         // With eight wheels, 6000 and 200 are refused and the defaults of 140 and 150 remain, so
         // the accepted maximum depends on the wheel count.
         EXPECT_EQ(p.frontSpring, 140.0f);
         EXPECT_EQ(p.damping, 150.0f);
     }},
    {"WithoutAngleTheReportIsSkipped",
     R"(<physics><params><speed max_front_speed="20"/><acceleration accel_front="9" front="50"/></params></physics>)",
     [](const CarParameters& p, const CarReport& r) {
         // No angle is given, so the report stays unset and accelFront stays 0 even though
         // accel_front is 9, while the physics values are still read.
         EXPECT_FALSE(r.present);
         EXPECT_EQ(r.accelFront, 0.0f);
         EXPECT_EQ(p.maxForwardSpeed, 20.0f);
         EXPECT_EQ(p.frontAcceleration, 50.0f);
     }},
    {"ANodeOfTheNameThatIsNoElementEndsThePath",
     R"(<!--physics--><physics><params><wheels spring1="7"/></params></physics>)",
     [](const CarParameters& p, const CarReport&) { EXPECT_EQ(p.frontSpring, 140.0f); }},
};

// The lambda returns each case's name so that test results read by case rather than by index.
INSTANTIATE_TEST_SUITE_P(Cases, CarParameterTree, testing::ValuesIn(kTreeCases),
                         [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

}  // namespace
