#include <cmath>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "astro/Location.h"
#include "foundation/Time.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kMinute = 1.0 / 1440.0;
constexpr double kSunriseAltitude = -0.014835298641951801; // -0.85 degree
constexpr double kMoonriseAltitude = -0.8333 * kDeg;       // refraction 34' and a mean semidiameter

// Julian date of a UTC calendar moment (Gregorian).
double julianDateUTC(int y, int m, int d, int h = 0, int min = 0) {
    int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn) - 0.5 + (h + min / 60.0) / 24.0;
}

struct Horizon : ::testing::Test {
    std::shared_ptr<TestEarth> earth = std::make_shared<TestEarth>();
    StarPtr sun;
    void SetUp() override {
        setHomePlanet(earth);
        openFixtureStars();
        sun = Star::getSun();
        ASSERT_TRUE(sun);
    }
    void TearDown() override {
        Location::setCurrent(nullptr);
        setHomePlanet(nullptr);
    }
    Location at(double latDeg, double lonDeg) { return Location(latDeg * kDeg, lonDeg * kDeg, earth); }
    StarPtr named(const std::string& name) {
        auto found = Star::searchWithString(name);
        return found.size() == 1 ? *found.begin() : nullptr;
    }
};

// A body fixed 0.3 degree below the northern horizon of an observer at one moment.
class BelowHorizon : public CelestialObject {
public:
    BelowHorizon(const Location& loc, double t, double altitude) {
        Vec3d o = observerPoint(loc, t);
        Mat3d h = loc.horizonMatrixAtTime(t);
        Vec3d local(std::cos(altitude), 0, std::sin(altitude));
        place = o + h.transposed() * local * 1e-3;
    }
    Vec3d positionAtTime(double) const override { return place; }
    Vec3d place;
};

} // namespace

// USNO, Washington DC (38.9 N, 77.0 W), 2025 June 21: sunrise 05:43 EDT, sunset 20:37 EDT.
TEST_F(Horizon, SunAtWashingtonAgreesWithTheNavalObservatory) {
    Location dc = at(38.9, -77.0);
    double midnight = julianDateUTC(2025, 6, 21, 4); // 00:00 EDT
    double rise = sun->riseTimeAtLocation(dc, kSunriseAltitude, midnight, midnight + 1);
    double set = sun->setTimeAtLocation(dc, kSunriseAltitude, midnight, midnight + 1);
    double transit = sun->transitTimeAtLocation(dc, midnight, midnight + 1);
    EXPECT_NEAR(rise, julianDateUTC(2025, 6, 21, 9, 43), kMinute);
    EXPECT_NEAR(set, julianDateUTC(2025, 6, 22, 0, 37), kMinute);
    // At the solstice the Sun culminates at 90 - 38.9 + 23.44 degrees.
    ASSERT_LT(rise, transit);
    ASSERT_LT(transit, set);
    EXPECT_NEAR(sun->altitudeAtLocation(dc, transit) / kDeg, 90 - 38.9 + 23.436, 0.05);
    // The chart sample at transit: due south, 74.5 degrees up, magnitude -26.7.
    ObjectPlotPoint noon = sun->plotPointAtLocation(dc, transit);
    EXPECT_EQ(noon.time, transit);
    EXPECT_NEAR(noon.azimuth / kDeg, 180, 0.01);
    EXPECT_NEAR(noon.altitude, sun->altitudeAtLocation(dc, transit), 1e-12);
    EXPECT_NEAR(noon.magnitude, -26.7, 0.1);
    auto day = sun->plotPointsAtLocation(dc, midnight, midnight + 1, 1.0 / 24);
    ASSERT_EQ(day.size(), 24u);
    EXPECT_EQ(objectPlotMaxAltitudeIn(day).time, midnight + 13.0 / 24); // 13:00 EDT, the sample nearest noon
    // The plain searches use the geometric horizon: a later rise and an earlier set.
    EXPECT_GT(sun->riseTimeAtLocation(dc, midnight, midnight + 1), rise);
    EXPECT_LT(sun->setTimeAtLocation(dc, midnight, midnight + 1), set);
}

// USNO, Rise and Set for the Moon for 2019 at W081 00, N29 00 (Universal Time).
TEST_F(Horizon, MoonAgreesWithTheNavalObservatory) {
    auto moon = std::make_shared<TestMoon>(earth);
    Location place = at(29.0, -81.0);
    struct Case {
        int m, d, riseH, riseM, setH, setM;
    };
    for (const Case& c : {Case{1, 10, 15, 21, 2, 1}, Case{3, 5, 11, 23, 22, 44}, Case{6, 10, 17, 50, 5, 56},
                          Case{9, 20, 2, 56, 16, 48}, Case{12, 1, 16, 26, 2, 18}}) {
        SCOPED_TRACE(std::to_string(c.m) + "/" + std::to_string(c.d));
        double day = julianDateUTC(2019, c.m, c.d);
        EXPECT_NEAR(moon->riseTimeAtLocation(place, kMoonriseAltitude, day, day + 1),
                    julianDateUTC(2019, c.m, c.d, c.riseH, c.riseM), kMinute);
        EXPECT_NEAR(moon->setTimeAtLocation(place, kMoonriseAltitude, day, day + 1),
                    julianDateUTC(2019, c.m, c.d, c.setH, c.setM), kMinute);
    }
}

TEST_F(Horizon, CircumpolarAndNeverRisingStarsHaveNoRiseOrSet) {
    Location dc = at(38.9, -77.0);
    double start = julianDateUTC(2025, 6, 21, 4);
    StarPtr polaris = named("Polaris");
    StarPtr canopus = named("Canopus"); // declination -52.7: its highest point at 38.9 N is -1.6 degrees
    ASSERT_TRUE(polaris && canopus);
    EXPECT_EQ(polaris->riseTimeAtLocation(dc, start, start + 1), kNoDate);
    EXPECT_EQ(polaris->setTimeAtLocation(dc, start, start + 1), kNoDate);
    double transit = polaris->transitTimeAtLocation(dc, start, start + 1);
    ASSERT_NE(transit, kNoDate);
    EXPECT_NEAR(polaris->hxAtTime(transit, dc), 0, 1e-5);
    EXPECT_GT(polaris->altitudeAtLocation(dc, transit), 0);

    EXPECT_EQ(canopus->riseTimeAtLocation(dc, start, start + 1), kNoDate);
    EXPECT_EQ(canopus->setTimeAtLocation(dc, start, start + 1), kNoDate);
    EXPECT_EQ(canopus->transitTimeAtLocation(dc, start, start + 1), kNoDate);

    // The midsummer Sun at 80 N neither rises nor sets.
    Location north = at(80, 15);
    EXPECT_EQ(sun->riseTimeAtLocation(north, start, start + 1), kNoDate);
    EXPECT_EQ(sun->setTimeAtLocation(north, start, start + 1), kNoDate);
}

TEST_F(Horizon, TwilightSearchFindsTheAskedAltitude) {
    Location dc = at(38.9, -77.0);
    double start = julianDateUTC(2025, 3, 20, 5);
    double dawn = sun->riseTimeAtLocation(dc, -0.3141592653589793, start, start + 1);
    ASSERT_NE(dawn, kNoDate);
    EXPECT_NEAR(sun->altitudeAtLocation(dc, dawn), -0.3141592653589793, 2e-5);
}

TEST_F(Horizon, WindowsDecideWhatIsFound) {
    Location dc = at(38.9, -77.0);
    double midnight = julianDateUTC(2025, 6, 21, 4);
    double rise = sun->riseTimeAtLocation(dc, midnight, midnight + 1);
    ASSERT_NE(rise, kNoDate);
    // Just after the start: the next sample qualifies and the refinement walks back.
    EXPECT_NEAR(sun->riseTimeAtLocation(dc, rise - 5 * kMinute, rise + 0.5), rise, 1e-6);
    // The refined root before the start is no event.
    EXPECT_EQ(sun->riseTimeAtLocation(dc, rise + kMinute, rise + 0.5), kNoDate);
    // A window shorter than the sampling step still holds its event, and only that.
    EXPECT_NEAR(sun->riseTimeAtLocation(dc, rise - 10 * kMinute, rise + 10 * kMinute), rise, 1e-6);
    EXPECT_EQ(sun->setTimeAtLocation(dc, rise - 10 * kMinute, rise + 10 * kMinute), kNoDate);
    // An inverted window.
    EXPECT_EQ(sun->riseTimeAtLocation(dc, midnight + 1, midnight), kNoDate);
}

TEST_F(Horizon, UpMeansHalfADegreeForTheSkyViewAndTheHorizonForAnObserver) {
    auto dc = std::make_shared<Location>(38.9 * kDeg, -77.0 * kDeg, earth);
    Location::setCurrent(dc);
    double t = julianDateUTC(2025, 6, 21, 12);
    auto body = std::make_shared<BelowHorizon>(*dc, t, -0.3 * kDeg);
    EXPECT_NEAR(body->altitudeAtTime(t) / kDeg, -0.3, 1e-6);
    EXPECT_TRUE(body->isUpAt(t));
    EXPECT_FALSE(body->isUpAt(*dc, t));
}

// Near the polar circles the Sun and the Moon graze the horizon for weeks around the solstices. Whatever
// the day, a rise is the altitude increasing through the threshold and a set decreasing through it; the
// Sun's rise, transit and set of one local day come in that order.
TEST_F(Horizon, HighLatitudeEventsCrossInTheirOwnDirection) {
    auto moon = std::make_shared<TestMoon>(earth);
    const double second = 1.0 / 86400;
    struct Body {
        CelestialObject* object;
        double altitude;
    };
    const Body bodies[] = {{sun.get(), kSunriseAltitude}, {sun.get(), 0.0}, {moon.get(), kMoonriseAltitude}};
    int rises = 0, sets = 0, ordered = 0;
    for (double latitude = 60; latitude <= 72; latitude += 2) {
        for (double longitude : {-150.0, 20.0}) {
            Location place = at(latitude, longitude);
            for (int solstice : {6, 12}) {
                for (int offset = -24; offset <= 24; offset += 3) {
                    const double midnight = julianDateUTC(2025, solstice, 21) + offset - longitude / 360;
                    SCOPED_TRACE(std::to_string(latitude) + " " + std::to_string(longitude) + " " +
                                 std::to_string(solstice) + " " + std::to_string(offset));
                    for (const Body& b : bodies) {
                        const double rise =
                            b.object->riseTimeAtLocation(place, b.altitude, midnight, midnight + 1);
                        const double set =
                            b.object->setTimeAtLocation(place, b.altitude, midnight, midnight + 1);
                        auto altitude = [&](double t) { return b.object->altitudeAtLocation(place, t); };
                        if (rise != kNoDate) {
                            ++rises;
                            EXPECT_GE(rise, midnight);
                            EXPECT_LE(rise, midnight + 1);
                            EXPECT_NEAR(altitude(rise), b.altitude, 1e-5);
                            EXPECT_GT(altitude(rise + second), altitude(rise - second)) << b.object->name();
                        }
                        if (set != kNoDate) {
                            ++sets;
                            EXPECT_GE(set, midnight);
                            EXPECT_LE(set, midnight + 1);
                            EXPECT_NEAR(altitude(set), b.altitude, 1e-5);
                            EXPECT_LT(altitude(set + second), altitude(set - second)) << b.object->name();
                        }
                        if (rise != kNoDate) {
                            EXPECT_NE(rise, set);
                        }
                        if (b.object != sun.get()) continue;
                        const double transit = b.object->transitTimeAtLocation(place, midnight, midnight + 1);
                        if (rise != kNoDate && set != kNoDate && transit != kNoDate) {
                            ++ordered;
                            EXPECT_LT(rise, transit);
                            EXPECT_LT(transit, set);
                        }
                    }
                }
            }
        }
    }
    // The grid holds days of every kind: rises, sets and full days.
    EXPECT_GT(rises, 100);
    EXPECT_GT(sets, 100);
    EXPECT_GT(ordered, 50);
}
