#include <gtest/gtest.h>

#include "SolarSystemBodies.h"
#include "astro/ObserverPosition.h"
#include "events/LunarEclipseAlert.h"
#include "events/Phase.h"
#include "events/SolarEclipse.h"
#include "sky/CelestialObject.h"

using namespace orvella;

namespace {
class MoonObject : public CelestialObject {
public:
    std::optional<std::string> uniqueId() const override { return "m301"; }
    Vec3d position() const override { return Vec3d(1, 2, 3); }
};

// Records what the off-screen renderer is asked for, with the Moon findable as "m301".
struct Icons : ::testing::Test {
    std::vector<RenderRequest> requests;
    CelestialObject::UniqueIdSources saved = CelestialObject::uniqueIdSources();
    std::shared_ptr<fakes::Earth> earth = std::make_shared<fakes::Earth>();
    std::shared_ptr<fakes::Moon> moon = std::make_shared<fakes::Moon>(earth);
    std::shared_ptr<Location> savedLocation = Location::current();
    void SetUp() override {
        ObjectScreens::setPictureRenderer([this](const RenderRequest& r) {
            requests.push_back(r);
            return std::make_shared<Picture>();
        });
        auto sources = saved;
        sources.moons = [] {
            static const std::vector<std::shared_ptr<CelestialObject>> moons{std::make_shared<MoonObject>()};
            return moons;
        };
        CelestialObject::setUniqueIdSources(sources);
        setHomePlanet(earth);
        setTheMoon(moon);
        Location::setCurrent(std::make_shared<Location>(0.5, 0.5, earth));
    }
    void TearDown() override {
        ObjectScreens::setPictureRenderer(nullptr);
        CelestialObject::setUniqueIdSources(saved);
        Location::setCurrent(savedLocation);
        setHomePlanet(nullptr);
        setTheMoon(nullptr);
    }
};
} // namespace

TEST_F(Icons, PhaseSeenFromTheObserverWithThePoleUp) {
    Phase phase;
    phase._targetId = "m301";
    phase.t = 2460676.5;
    ASSERT_NE(phase.icon(), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].julianDate, phase.t);
    EXPECT_EQ(requests[0].viewpoint, observerPositionAtTime(*Location::current(), phase.t));
    EXPECT_EQ(requests[0].up, Vec3d(0, 0, 1));
    EXPECT_EQ(requests[0].sizeInPoints, Vec2d(96, 96));
    phase._targetId = "m999";
    EXPECT_EQ(phase.icon(), nullptr);
}

TEST_F(Icons, EclipsesWithTheZenithUp) {
    LunarEclipseAlert lunar;
    lunar.tMax = 2460748.79;
    ASSERT_NE(lunar.icon(), nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].julianDate, lunar.tMax);
    EXPECT_EQ(requests[0].up, Location::current()->zenithAtTime(lunar.tMax));
    // Without a star catalogue there is no Sun to draw.
    SolarEclipse solar;
    EXPECT_EQ(solar.icon(), nullptr);
}
