#include <numbers>

#include <gtest/gtest.h>

#include "events/ISSNotificationScheduler.h"
#include "events/SatelliteAppearanceAlert.h"
#include "sky/CelestialObject.h"
#include "sky/MovingObject.h"

using namespace orvella;

namespace {
class NamedObject : public CelestialObject {
public:
    std::string name() const override { return "ISS"; }
};

// Makes "t1998-067-A" find a satellite named ISS for one test.
struct SatelliteSource {
    SatelliteSource() : saved(CelestialObject::uniqueIdSources()) {
        auto sources = saved;
        sources.satelliteForCOSPAR = [](const std::string& cospar) -> std::shared_ptr<CelestialObject> {
            return cospar == "1998-067-A" ? std::make_shared<NamedObject>() : nullptr;
        };
        CelestialObject::setUniqueIdSources(sources);
    }
    ~SatelliteSource() { CelestialObject::setUniqueIdSources(saved); }
    CelestialObject::UniqueIdSources saved;
};

SatelliteAppearanceAlert pass(const std::string& id) {
    SatelliteAppearance p;
    p.objectId = id;
    p.t_appear = 2460676.5 + 18.0 / 24;
    p.t_max_elevation = p.t_appear + 3.0 / 1440;
    p.t_disappear = p.t_appear + 6.0 / 1440;
    p.max_elevation = 75.4 * std::numbers::pi / 180;
    p.max_brightness = -3.26;
    p.prominence = 2;
    return SatelliteAppearanceAlert(p);
}
} // namespace

TEST(SatelliteAppearanceAlert, TextsOfAFoundSatellite) {
    SatelliteSource source;
    SatelliteAppearanceAlert alert = pass("t1998-067-A");
    EXPECT_EQ(alert.title(), "ISS");
    EXPECT_EQ(alert.name(), "ISS appearance");
    EXPECT_EQ(alert.emoji(), "\U0001F6F0\uFE0F");
    EXPECT_EQ(alert.targetId(), "t1998-067-A");
    EXPECT_EQ(alert.startDate(), dateFromJulianDate(alert.t_appear));
    EXPECT_EQ(alert.endDate(), dateFromJulianDate(alert.t_disappear));
    const auto& time = SatelliteAppearanceAlert::appearanceTimeFormatter();
    EXPECT_EQ(alert.body(), "ISS will pass over your location between " +
                                time.stringFromJulianDate(alert.t_appear) + " and " +
                                time.stringFromJulianDate(alert.t_disappear) +
                                ".  It will reach a maximum elevation of 75\u00B0 above the horizon, and a "
                                "maximum brightness of -3.3m.");
    EXPECT_NE(alert.description().find(" max_elev = "), std::string::npos);
}

TEST(SatelliteAppearanceAlert, MissingSatelliteLeavesTextsEmpty) {
    SatelliteAppearanceAlert alert = pass("t2000-001-A");
    EXPECT_EQ(alert.title(), "");
    EXPECT_EQ(alert.body(), "");
    EXPECT_EQ(alert.description(), "");
    EXPECT_EQ(alert.name(), " appearance");
}

TEST(ISSNotificationScheduler, NoStationNoAlerts) {
    auto saved = MovingObject::satellites();
    MovingObject::satellites().clear();
    EXPECT_TRUE(ISSNotificationScheduler::shared().calculateNotificationsAt(2460676.5).empty());
    MovingObject::satellites() = saved;
    auto& s = ISSNotificationScheduler::shared();
    EXPECT_EQ(s.enabledKey(), "OrvellaPlus.ISSNotificationScheduler.enabled");
    EXPECT_EQ(s.topic(), "iss.sightings");
    EXPECT_EQ(s.recalculationInterval(), 3.5);
}
