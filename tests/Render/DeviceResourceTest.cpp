/*
 * Checks the registry that LoseAll and ResetAll sweep. Each Probe appends its callbacks to a
 * shared log, so the tests can see which live objects each sweep visited and in what order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Render/PDeviceResource.h"

namespace {

class Probe : public CPDeviceResource {
public:
    Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnLostDevice() override { log_.push_back("lost " + name_); }
    void OnResetDevice() override { log_.push_back("reset " + name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(DeviceResourceTest, SweepsVisitLiveObjectsInConstructionOrder) {
    Log log;
    // The first sweep runs before any probe exists and must log nothing.
    CPDeviceResource::LoseAll();
    EXPECT_TRUE(log.empty());
    Probe a("a", log);
    auto b = std::make_unique<Probe>("b", log);
    Probe c("c", log);
    // Destroying b before the sweeps removes it from the registry, so it appears in neither one.
    b.reset();
    CPDeviceResource::LoseAll();
    CPDeviceResource::ResetAll();
    EXPECT_EQ(log, (Log{"lost a", "lost c", "reset a", "reset c"}));
}

// An object made between the two sweeps is reset without having been lost.
TEST(DeviceResourceTest, ObjectMadeDuringTheGapIsOnlyReset) {
    Log log;
    Probe a("a", log);
    CPDeviceResource::LoseAll();
    Probe late("late", log);
    CPDeviceResource::ResetAll();
    EXPECT_EQ(log, (Log{"lost a", "reset a", "reset late"}));
}

}  // namespace
