#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "events/Alert.h"
#include "events/PlanetaryEventScheduler.h"
#include "foundation/Logger.h"

using namespace orvella;

namespace {
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kJan2025 = 2460676.5;

// A planet from the DE404 theory (index 1 Mercury ... 8 Neptune), bright enough to be seen.
class Planet : public CelestialObject {
public:
    Planet(int index, std::string name)
        : orbit(index), name_(std::move(name)), id_("p" + std::to_string(index)) {}
    std::string name() const override { return name_; }
    std::optional<std::string> uniqueId() const override { return id_; }
    Vec3d positionAtTime(double t) const override { return orbit.positionAtTime(t) * fakes::kLyPerAU; }
    double apparentMagnitudeAtTime(const Vec3d&, double) const override { return -4.5; }
    OrbitDE404 orbit;

private:
    std::string name_, id_;
};

class SunObject : public CelestialObject {
public:
    std::string name() const override { return "Sun"; }
    Vec3d positionAtTime(double) const override { return Vec3d(0, 0, 0); }
};

struct PlanetaryEventScheduling : fakes::SolarSystem {
    std::shared_ptr<Location> savedLocation = Location::current();
    CelestialObject::UniqueIdSources savedSources = CelestialObject::uniqueIdSources();
    void SetUp() override {
        fakes::SolarSystem::SetUp();
        auto sources = savedSources;
        sources.planets = [] {
            static const std::vector<std::shared_ptr<CelestialObject>> planets = {
                std::make_shared<Planet>(1, "Mercury"), std::make_shared<Planet>(2, "Venus"),
                std::make_shared<Planet>(3, "Earth"),   std::make_shared<Planet>(4, "Mars"),
                std::make_shared<Planet>(5, "Jupiter"), std::make_shared<Planet>(6, "Saturn"),
                std::make_shared<Planet>(7, "Uranus"),  std::make_shared<Planet>(8, "Neptune")};
            return planets;
        };
        CelestialObject::setUniqueIdSources(sources);
        Location::setCurrent(std::make_shared<Location>(40 * kDeg, 0.0, earth));
    }
    void TearDown() override {
        CelestialObject::setUniqueIdSources(savedSources);
        Location::setCurrent(savedLocation);
        fakes::SolarSystem::TearDown();
    }
};

double hoursOfDay(double jd) {
    double x = jd - 0.5;
    return (x - std::floor(x)) * 24;
}
} // namespace

TEST(PlanetaryEventScheduler, NearestLocalClockTime) {
    // The tests run in UTC.
    const double day = kJan2025 + 10;
    const std::pair<double, double> cases[] = {{22, 10.5}, {23, 10.5 + 24}, {4, 10.5}, {10.5, 10.5}};
    for (auto [hour, expected] : cases) {
        EXPECT_NEAR(PlanetaryEventScheduler::nearestLocalClockTime(day + hour / 24, 10.5),
                    day + expected / 24, 1e-9)
            << hour;
    }
    // In Chicago (UTC-6 in January) 22:00 local is 04:00 UT the next day; 10:30 local that day is 16:30 UT.
    setenv("TZ", "America/Chicago", 1);
    tzset();
    double t = PlanetaryEventScheduler::nearestLocalClockTime(day + 1 + 4.0 / 24, 10.5);
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_NEAR(t, day + 16.5 / 24, 1e-9);
}

TEST_F(PlanetaryEventScheduling, InvalidLocationGivesNothing) {
    Location::setCurrent(std::make_shared<Location>(0.0, 0.0, earth));
    EXPECT_TRUE(PlanetaryEventScheduler::shared().calculateNotificationsAt(kJan2025).empty());
}

// A date that is not a number, or infinitely far, gives no alerts and says why, instead of never
// returning.
TEST_F(PlanetaryEventScheduling, DateThatIsNoDateGivesNothing) {
    for (double now :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
        std::ostringstream log;
        Logger::shared().setOutput(&log);
        EXPECT_TRUE(PlanetaryEventScheduler::shared().calculateNotificationsAt(now).empty());
        Logger::shared().setOutput(&std::cerr);
        EXPECT_NE(log.str().find("Planetary event search: the start date is not a finite Julian date"),
                  std::string::npos)
            << log.str();
    }
}

// Published dates for 2025: Mars at opposition January 16, Saturn September 21, Neptune September 23,
// Uranus November 21; Jupiter's next opposition (2026 January 10) is outside the window.
TEST_F(PlanetaryEventScheduling, OppositionsOf2025AtHalfPastTen) {
    AlertList alerts = PlanetaryEventScheduler::shared().calculateNotificationsAt(kJan2025);
    std::vector<std::pair<std::string, double>> oppositions;
    for (const auto& a : alerts) {
        if (a->name().ends_with(" Opposition"))
            oppositions.emplace_back(a->name(), julianDate(a->startDate()));
    }
    ASSERT_EQ(oppositions.size(), 4u);
    const std::pair<const char*, double> expected[] = {{"Mars Opposition", kJan2025 + 15},
                                                       {"Saturn Opposition", kJan2025 + 263},
                                                       {"Uranus Opposition", kJan2025 + 324},
                                                       {"Neptune Opposition", kJan2025 + 265}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(oppositions[i].first, expected[i].first);
        EXPECT_NEAR(oppositions[i].second, expected[i].second + 10.5 / 24, 1e-6) << expected[i].first;
    }
    for (const auto& a : alerts) {
        EXPECT_EQ(a->topic, "planetaryEvents");
        EXPECT_EQ(a->emoji(), "\U0001F31F");
        EXPECT_EQ(a->title(), a->name());
        // The hour is the clock's: an opposition is known to the day.
        if (a->name().ends_with(" Opposition")) {
            EXPECT_TRUE(a->dateOnly()) << a->name();
        }
    }
}

// Venus at greatest eastern elongation on 2025 January 10: from 40 N it stands high in the evening
// twilight, so the notification comes when the Sun sets below -9 degrees. Without a Sun to time the
// twilight, the event is announced at 18:00 with the warning.
TEST_F(PlanetaryEventScheduling, ElongationAtTwilightOrAtSixWithWarning) {
    Planet venus(2, "Venus");
    SunObject sunObject;
    const double event = kJan2025 + 9 + 3.0 / 24;
    AlertPtr alert = PlanetaryEventScheduler::makeAlert(PlanetaryEventScheduler::EventType::easternElongation,
                                                        venus, &sunObject, *Location::current(), event);
    EXPECT_EQ(alert->name(), "Venus Greatest Eastern Elongation");
    EXPECT_EQ(alert->body().find('\n'), std::string::npos);
    double start = julianDate(alert->startDate());
    EXPECT_NEAR(start, kJan2025 + 9 + 17.6 / 24, 0.5 / 24); // civil dusk near 17:10 UT, -9 degrees later
    EXPECT_EQ(alert->targetId(), "p2");
    EXPECT_FALSE(alert->dateOnly()); // at the twilight of its own day and place

    AlertPtr late = PlanetaryEventScheduler::makeAlert(PlanetaryEventScheduler::EventType::easternElongation,
                                                       venus, nullptr, *Location::current(), event);
    EXPECT_NE(late->body().find("\nUnfortunately, your location makes viewing very difficult."),
              std::string::npos);
    EXPECT_NEAR(hoursOfDay(julianDate(late->startDate())), 18, 1e-6);
    EXPECT_TRUE(late->dateOnly());
}
