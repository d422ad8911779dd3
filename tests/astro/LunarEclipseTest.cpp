#include <cmath>

#include <gtest/gtest.h>

#include "SolarSystemFixture.h"
#include "astro/LunarEclipseCircumstances.h"
#include "foundation/Solve.h"

using namespace orvella;

namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr double kMarch14 = 2460748.5; // 2025 March 14, 0h UT

double at(int hour, int minute, int second) {
    return kMarch14 + (hour + minute / 60.0 + second / 3600.0) / 24.0;
}

struct LunarEclipses : fakes::SolarSystem {
    // The time of the greatest umbral magnitude near a full moon, as the eclipse scheduler finds it.
    double greatestPhaseNear(double t) {
        auto f = [](double x) { return lunarEclipseUmbralMagnitude(x).magnitude; };
        return findMaximum(f, nullptr, nullptr, t, 1.0 / 96, 1e-5, 1e-7).value_or(NAN);
    }
};

} // namespace

// NASA's eclipse page for the total lunar eclipse of 2025 March 14 (F. Espenak): greatest eclipse
// 06:58:45 UT, umbral magnitude 1.178; P1 03:57, U1 05:09, U2 06:26, U3 07:31, U4 08:48, P4 10:00 UT.
TEST_F(LunarEclipses, TotalEclipseOf2025March14) {
    const double tMax = greatestPhaseNear(at(6, 0, 0));
    EXPECT_NEAR(tMax, at(6, 58, 45), 2 * kMinute);
    std::optional<LunarEclipse> e = lunarEclipseAtFullMoon(tMax);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, LunarEclipse::Class::total);
    EXPECT_EQ(e->tMax, tMax);
    EXPECT_NEAR(e->uMag, 1.18, 0.01) << (tMax - at(6, 58, 45)) * 86400 << " s";
    EXPECT_GT(e->pMag, 2.0);
    EXPECT_LT(e->tP1, e->tU1);
    EXPECT_LT(e->tU1, e->tU2);
    EXPECT_LT(e->tU2, e->tMax);
    EXPECT_LT(e->tMax, e->tU3);
    EXPECT_LT(e->tU3, e->tU4);
    EXPECT_LT(e->tU4, e->tP4);
    EXPECT_NEAR(e->tP1, at(3, 57, 0), 5 * kMinute);
    EXPECT_NEAR(e->tU1, at(5, 9, 0), 3 * kMinute);
    EXPECT_NEAR(e->tU2, at(6, 26, 0), 3 * kMinute);
    EXPECT_NEAR(e->tU3, at(7, 31, 0), 3 * kMinute);
    EXPECT_NEAR(e->tU4, at(8, 48, 0), 3 * kMinute);
    EXPECT_NEAR(e->tP4, at(10, 0, 0), 5 * kMinute);
}

// The partial eclipse of 2024 September 18 (umbral magnitude 0.085, greatest 02:44 UT) and the
// penumbral eclipse of 2024 March 25 (penumbral magnitude 0.956, greatest 07:13 UT).
TEST_F(LunarEclipses, PartialAndPenumbralEclipses) {
    const double september18 = 2460571.5;
    std::optional<LunarEclipse> partial = lunarEclipseAtFullMoon(greatestPhaseNear(september18 + 2.0 / 24));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->type, LunarEclipse::Class::partial);
    EXPECT_NEAR(partial->tMax, september18 + (2 + 44.0 / 60) / 24, 3 * kMinute);
    EXPECT_NEAR(partial->uMag, 0.085, 0.02);
    EXPECT_EQ(partial->tU2, 0.0);
    EXPECT_EQ(partial->tU3, 0.0);
    EXPECT_LT(partial->tU1, partial->tMax);
    EXPECT_GT(partial->tU4, partial->tMax);

    const double march25 = 2460394.5;
    std::optional<LunarEclipse> penumbral = lunarEclipseAtFullMoon(greatestPhaseNear(march25 + 7.0 / 24));
    ASSERT_TRUE(penumbral);
    EXPECT_EQ(penumbral->type, LunarEclipse::Class::penumbral);
    EXPECT_NEAR(penumbral->pMag, 0.956, 0.03);
    EXPECT_EQ(penumbral->tU1, 0.0);
    EXPECT_EQ(penumbral->tU4, 0.0);
    EXPECT_LT(penumbral->tP1, penumbral->tMax);
    EXPECT_GT(penumbral->tP4, penumbral->tMax);
}

TEST_F(LunarEclipses, AFullMoonFarFromTheNodeHasNoEclipse) {
    // Full moon of 2025 April 13, 00:22 UT.
    EXPECT_FALSE(lunarEclipseAtFullMoon(2460778.5 + 22.0 / 1440));
}

TEST_F(LunarEclipses, FullMoonAngleIncreasesThroughZeroAtFullMoon) {
    // Full moon of 2025 March 14 at 06:55 UT.
    EXPECT_LT(fullMoonAngleAtTime(at(6, 55, 0) - 0.1), 0.0);
    EXPECT_GT(fullMoonAngleAtTime(at(6, 55, 0) + 0.1), 0.0);
    std::optional<double> full = solve(fullMoonAngleAtTime, at(4, 0, 0), 0.0, 20);
    ASSERT_TRUE(full);
    EXPECT_NEAR(*full, at(6, 55, 0), 3 * kMinute);
    // New moon is half a turn away.
    EXPECT_NEAR(std::fabs(fullMoonAngleAtTime(2460763.5 + (10 + 58.0 / 60) / 24)), M_PI, 0.02);
}

TEST_F(LunarEclipses, AtGreatestPhaseTheMagnitudesComeFromTheThreeAngles) {
    const double t = at(6, 58, 45);
    const ShadowContactAngles u = umbralContactFunction(t);
    const EclipseMagnitude m = lunarEclipseUmbralMagnitude(t);
    EXPECT_DOUBLE_EQ(m.moonDiameter, 2 * u.moonRadius);
    EXPECT_DOUBLE_EQ(m.magnitude, (u.coneHalfAngle - (u.separation - u.moonRadius)) / (2 * u.moonRadius));
    // Seen from the umbra's apex, about 1.4 million km behind the Earth, the Moon is a tenth of a degree
    // across in radius.
    EXPECT_NEAR(u.moonRadius * 180 / M_PI, 0.1, 0.01);
    const ShadowContactAngles p = penumbralContactFunction(t);
    EXPECT_GT(p.coneHalfAngle, u.coneHalfAngle);
}

// The Moon and the Earth come from files a feed may have damaged: without either, the angles and
// magnitudes are NaN and no eclipse is found, where the program used to stop.
TEST_F(LunarEclipses, WithoutTheEarthOrTheMoonNoAngleAndNoEclipse) {
    const double tMax = at(6, 58, 45);
    ASSERT_TRUE(lunarEclipseAtFullMoon(tMax));
    struct Case {
        const char* name;
        bool earth, moon;
    };
    for (const Case& c :
         {Case{"no Moon", true, false}, Case{"no Earth", false, true}, Case{"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        setHomePlanet(c.earth ? earth : nullptr);
        setTheMoon(c.moon ? moon : nullptr);
        EXPECT_TRUE(std::isnan(fullMoonAngleAtTime(tMax)));
        EXPECT_TRUE(std::isnan(lunarEclipseUmbralMagnitude(tMax).magnitude));
        EXPECT_TRUE(std::isnan(lunarEclipsePenumbralMagnitude(tMax).magnitude));
        EXPECT_TRUE(std::isnan(umbralContactFunction(tMax).separation));
        EXPECT_FALSE(lunarEclipseAtFullMoon(tMax));
    }
}
