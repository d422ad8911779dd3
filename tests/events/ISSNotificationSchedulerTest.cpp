#include <iostream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "astro/Location.h"
#include "events/ISSNotificationScheduler.h"
#include "events/SatelliteAppearanceAlert.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"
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

// The station is found by its international designator as the data write it ("1998-067A") both in the
// built-in satellite file and in a downloaded one whose records name no parent body, and its high passes
// around the element sets' epoch (2018 January 20) are announced somewhere under its orbit.
TEST(ISSNotificationScheduler, FindsTheStationInBuiltInAndDownloadedFiles) {
    MovingObject::resetAll();
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    auto savedLocation = Location::current();
    const double t0 = 2458139.5;
    // The scheduler announces passes that climb above 60 degrees in the dark: a week's worth from some
    // place of the ring, in one of the weeks the element set is good for.
    auto announcedSomewhere = [&] {
        for (double now : {t0, t0 - 6, t0 + 6})
            for (double latitude = -50; latitude <= 50; latitude += 10)
                for (double longitude = -175; longitude < 180; longitude += 30) {
                    Location::setCurrent(std::make_shared<Location>(latitude * std::numbers::pi / 180,
                                                                    longitude * std::numbers::pi / 180,
                                                                    MovingObject::homePlanet()));
                    if (!ISSNotificationScheduler::shared().calculateNotificationsAt(now).empty())
                        return true;
                }
        return false;
    };

    // The built-in records carry no brightness (their source has no magnitudes), so nothing there is ever
    // bright enough to announce; the station is found and its passes searched all the same.
    MovingObject::satellites() = MovingObject::loadMovingObjectsWithUrl(bundleResource("satellites", "json"));
    auto iss = MovingObject::satelliteForCOSPAR("1998-067A");
    ASSERT_TRUE(iss);
    EXPECT_EQ(iss->parent.lock(), MovingObject::homePlanet());
    {
        std::ostringstream log;
        Logger::shared().setOutput(&log);
        Location::setCurrent(std::make_shared<Location>(0.7, -1.3, MovingObject::homePlanet()));
        ISSNotificationScheduler::shared().calculateNotificationsAt(t0);
        Logger::shared().setOutput(&std::cerr);
        EXPECT_EQ(log.str().find("ISS not found"), std::string::npos) << log.str();
        EXPECT_EQ(log.str().find("out of date"), std::string::npos) << log.str();
    }

    const std::string downloaded =
        R"({"version":3,"satellites":[{"keywords":["satellite"],"names":{"common":{"default":"ISS ZARYA"},)"
        R"("uniqueId":"t1998-067A"},"data":{"norad":25544,"cospar":"1998-067A"},"orbit":{"className":"OrbitSGP4",)"
        R"("line1":"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",)"
        R"("line2":"2 25544  51.6418 328.1458 0003524 320.7547  75.2537 15.54307937 96380"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}}]})";
    MovingObject::satellites() = MovingObject::loadMovingObjectsWithData(downloaded);
    ASSERT_EQ(MovingObject::satellites().size(), 1u);
    EXPECT_EQ(MovingObject::satelliteForCOSPAR("1998-067A"), MovingObject::satellites().front());
    EXPECT_EQ(MovingObject::satelliteForCOSPAR("98067A"), MovingObject::satellites().front());
    EXPECT_EQ(MovingObject::satellites().front()->parent.lock(), MovingObject::homePlanet());
    EXPECT_TRUE(announcedSomewhere());

    Location::setCurrent(savedLocation);
    MovingObject::resetAll();
}
