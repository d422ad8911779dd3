#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "events/SolarEclipseScheduler.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {
constexpr double kMinute = 1.0 / 1440;
constexpr double kDeg = std::numbers::pi / 180;

// The Julian date of 0h on a Gregorian calendar day.
double julianDateAt0h(int y, int m, int d) {
    const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    const long day = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(day) - 0.5;
}

struct SolarEclipseScheduling : fakes::SolarSystem {
    std::shared_ptr<Location> saved = Location::current();
    void TearDown() override {
        Location::setCurrent(saved);
        fakes::SolarSystem::TearDown();
    }
    void observeFrom(double latitudeDeg, double longitudeDeg) {
        Location::setCurrent(std::make_shared<Location>(latitudeDeg * kDeg, longitudeDeg * kDeg, earth));
    }
    static double ut(double jd0, int h, int m, int s) { return jd0 + (h * 3600 + m * 60 + s) / 86400.0; }
};
} // namespace

// The total eclipse of 2024 April 8 from Dallas (32.78 N, 96.80 W), NASA local circumstances: partial
// from 17:23:20 UT, totality 18:40:43 to 18:44:35 UT, greatest 18:42:38 UT, partial ends 20:02:48 UT.
TEST_F(SolarEclipseScheduling, TotalEclipseOf2024FromDallas) {
    observeFrom(32.78, -96.80);
    AlertList alerts = SolarEclipseScheduler::shared().calculateNotificationsAt(2460310.5); // 2024 Jan 1
    ASSERT_FALSE(alerts.empty());
    auto* e = dynamic_cast<SolarEclipse*>(alerts[0].get());
    ASSERT_NE(e, nullptr);
    const double april8 = 2460408.5;
    EXPECT_EQ(e->type, SolarEclipse::Class::total);
    EXPECT_EQ(e->topic, "sun.eclipse");
    EXPECT_NEAR(e->tMax, ut(april8, 18, 42, 38), 1 * kMinute);
    EXPECT_NEAR(e->t1, ut(april8, 17, 23, 20), 2 * kMinute);
    EXPECT_NEAR(e->t2, ut(april8, 18, 40, 43), 1 * kMinute);
    EXPECT_NEAR(e->t3, ut(april8, 18, 44, 35), 1 * kMinute);
    EXPECT_NEAR(e->t4, ut(april8, 20, 2, 48), 2 * kMinute);
    EXPECT_EQ(e->startDate(), dateFromJulianDate(e->t1));
    EXPECT_EQ(e->endDate(), dateFromJulianDate(e->t4));
    EXPECT_EQ(e->targetId(), "s0");
    EXPECT_EQ(e->name(), "Total Solar Eclipse");
    for (size_t i = 1; i < alerts.size(); ++i)
        EXPECT_EQ(alerts[i - 1]->compare(*alerts[i]), -1);
}

// The partial eclipse of 2025 March 29 from London (51.51 N, 0.13 W): about 10:08 to 11:59 UT, greatest
// near 11:03 UT. Seen from Sydney the Sun is down: no eclipse.
TEST_F(SolarEclipseScheduling, PartialEclipseAndTheHorizon) {
    observeFrom(51.51, -0.13);
    const double march29 = 2460763.5;
    auto newMoon = SolarEclipseScheduler::newMoonFrom(march29);
    ASSERT_TRUE(newMoon);
    EXPECT_NEAR(*newMoon, ut(march29, 10, 58, 0), 5 * kMinute); // NASA new moon 10:58 UT
    auto partial = SolarEclipseScheduler::localCircumstances(*Location::current(), *newMoon);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->type, SolarEclipse::Class::partial);
    EXPECT_NEAR(partial->tMax, ut(march29, 11, 3, 0), 3 * kMinute);
    EXPECT_NEAR(partial->t1, ut(march29, 10, 8, 0), 3 * kMinute);
    EXPECT_NEAR(partial->t2, ut(march29, 11, 59, 0), 3 * kMinute);
    EXPECT_EQ(partial->t3, 0.0);
    EXPECT_EQ(partial->endDate(), dateFromJulianDate(partial->t2));
    std::string body = partial->body();
    EXPECT_EQ(body.find("{T"), std::string::npos);
    EXPECT_NE(body.find("The maximum eclipse will occur at "), std::string::npos);

    observeFrom(-33.87, 151.21);
    EXPECT_FALSE(SolarEclipseScheduler::localCircumstances(*Location::current(), *newMoon));
}

TEST(SolarEclipse, TextsByKind) {
    SolarEclipse e;
    e.tMax = 2460408.5 + 0.75;
    EXPECT_EQ(e.typeString(), "Annular Solar Eclipse");
    EXPECT_EQ(e.emoji(), "\U0001F60E");
    EXPECT_EQ(e.body().rfind("An annular eclipse occurs when the moon blocks a portion of the sun.", 0), 0u);
    EXPECT_EQ(e.description(), "<SolarEclipse type=Annular Solar Eclipse tMax=2024-04-08 18:00:00 +0000>");
    EXPECT_EQ(SolarEclipseScheduler::shared().enabledKey(), "SolarEclipseScheduler.enabled");
}

// The central eclipses of 2023-2030 seen from their points of greatest eclipse, from NASA's Five
// Millennium Canon of Solar Eclipses (F. Espenak and J. Meeus, NASA/TP-2006-214141; eclipse.gsfc.nasa.gov):
// greatest eclipse in dynamical time, its latitude and longitude, and the central duration there. The
// hybrid eclipse of 2023 April 20 is total at its greatest point.
TEST_F(SolarEclipseScheduling, CentralEclipsesOfTheCanonAtTheirGreatestPoints) {
    struct Canon {
        int year, month, day, hour, minute, second;
        double latitude, longitude;
        SolarEclipse::Class type;
        int durationSeconds;
    };
    using C = SolarEclipse::Class;
    const Canon canon[] = {
        {2023, 4, 20, 4, 17, 56, -9.6, 125.8, C::total, 76},
        {2023, 10, 14, 18, 0, 41, 11.4, -83.1, C::annular, 317},
        {2024, 4, 8, 18, 18, 29, 25.3, -104.1, C::total, 268},
        {2024, 10, 2, 18, 46, 13, -22.0, -114.5, C::annular, 445},
        {2026, 2, 17, 12, 13, 5, -64.7, 86.8, C::annular, 140},
        {2026, 8, 12, 17, 47, 5, 65.2, -25.2, C::total, 138},
        {2027, 2, 6, 16, 0, 47, -31.3, -48.5, C::annular, 471},
        {2027, 8, 2, 10, 7, 49, 25.5, 33.2, C::total, 383},
        {2028, 1, 26, 15, 8, 58, 3.0, -51.5, C::annular, 627},
        {2028, 7, 22, 2, 56, 39, -15.6, 126.7, C::total, 310},
        {2030, 6, 1, 6, 29, 13, 56.5, 80.1, C::annular, 321},
        {2030, 11, 25, 6, 51, 37, -43.6, 71.2, C::total, 224},
    };
    const DeltaTTable saved = deltaTTableCopy();
    for (const Canon& c : canon) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        const double greatestTT =
            julianDateAt0h(c.year, c.month, c.day) + (c.hour * 3600 + c.minute * 60 + c.second) / 86400.0;
        // The canon turns the Earth with its own Delta-T (F. Espenak and J. Meeus: for 2005-2050,
        // 62.92 + 0.32217 t + 0.005589 t^2 seconds, t in years from 2000); so does the model here, so that
        // the points of greatest eclipse lie where the canon puts them.
        const double years = c.year + (c.month - 0.5) / 12 - 2000;
        const double deltaT = 62.92 + 0.32217 * years + 0.005589 * years * years;
        setDeltaTTable(DeltaTTable{greatestTT - 10, 20, {deltaT, deltaT}});
        const double greatest = greatestTT - deltaT / 86400;
        const Location place(c.latitude * kDeg, c.longitude * kDeg, earth);
        auto newMoon = SolarEclipseScheduler::newMoonFrom(greatest - 1);
        ASSERT_TRUE(newMoon);
        auto eclipse = SolarEclipseScheduler::localCircumstances(place, *newMoon);
        ASSERT_TRUE(eclipse);
        EXPECT_EQ(eclipse->type, c.type);
        // The canon rounds its points to 0.1 degree (up to 5 km, 5 to 15 s of the shadow's travel
        // there) and the lunar theory scatters by a few arcseconds.
        EXPECT_NEAR((eclipse->tMax - greatest) * 86400, 0, 20);
        if (eclipse->type == c.type) {
            // The contacts bracket greatest eclipse, and the central phase lasts as long as the canon says
            // (the Moon's mean radius stands in for its limb).
            EXPECT_LT(eclipse->t1, eclipse->t2);
            EXPECT_LT(eclipse->t2, eclipse->tMax);
            EXPECT_LT(eclipse->tMax, eclipse->t3);
            EXPECT_LT(eclipse->t3, eclipse->t4);
            EXPECT_NEAR((eclipse->t3 - eclipse->t2) * 86400, c.durationSeconds, 10);
        }
    }
    setDeltaTTable(saved);
}
