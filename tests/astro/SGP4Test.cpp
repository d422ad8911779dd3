#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "astro/SGP4.h"
#include "astro/Sgp4Propagator.h"

using namespace orvella;

namespace {

constexpr double kAUPerKm = 1.0570008340246156e-13 / 1.581250740982066e-5;

// The International Space Station, 2008 September 20, with the mean motion set to 15.5 revolutions a day.
const std::string kIss1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const std::string kIss2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50000000563537";

} // namespace

TEST(SGP4, PositionAtEpochIsTheInitialPropagationInAU) {
    SGP4 sgp4(kIss1, kIss2);
    elsetrec copy = sgp4.satrec();
    Vec3d r, v;
    ASSERT_EQ(sgp4Propagate(kGravityWgs84, copy, 0.0, r, v), 0);

    const std::optional<Vec3d> p = sgp4.getDeltaAtTime(sgp4.epoch());
    ASSERT_TRUE(p);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ((*p)[i], r[i] * kAUPerKm);
    // About 6780 km from the Earth's centre.
    EXPECT_NEAR(p->length() / kAUPerKm, 6780.0, 30.0);
    EXPECT_NEAR(sgp4.epoch(), 2454730.01782528, 1e-8);
}

TEST(SGP4, UsesWgs84) {
    SGP4 sgp4(kIss1, kIss2);
    const double t = sgp4.epoch() + 0.25;
    const Vec3d p = *sgp4.getDeltaAtTime(t) / kAUPerKm;
    elsetrec wgs72 = twoLineElementsToSatrec(kIss1, kIss2, ' ', kGravityWgs72);
    elsetrec wgs84 = twoLineElementsToSatrec(kIss1, kIss2, ' ', kGravityWgs84);
    Vec3d r72, r84, v;
    sgp4Propagate(kGravityWgs72, wgs72, 360.0, r72, v);
    sgp4Propagate(kGravityWgs84, wgs84, 360.0, r84, v);
    EXPECT_LT((p - r84).length(), 1e-6);
    // The two models put the station a few hundred metres apart after six hours.
    EXPECT_GT((p - r72).length(), 0.01);
    EXPECT_LT((p - r72).length(), 10.0);
}

TEST(SGP4, ElementsComeFromTheRecord) {
    SGP4 sgp4(kIss1, kIss2);
    const elsetrec& rec = sgp4.satrec();
    EXPECT_EQ(sgp4.eccentricity(), 0.0006703);
    EXPECT_EQ(sgp4.inclination(), rec.inclo);
    EXPECT_NEAR(sgp4.inclination(), 51.6416 * M_PI / 180.0, 1e-15);
    EXPECT_EQ(sgp4.longitudeOfAscendingNode(), rec.nodeo);
    EXPECT_EQ(sgp4.argumentOfPerihelion(), rec.argpo);
    EXPECT_EQ(sgp4.meanAnomaly(), rec.mo);
    EXPECT_EQ(sgp4.meanMotion(), rec.no * 1440.0);

    // The Brouwer mean motion makes the period close to, but not exactly, 1/15.5 day.
    EXPECT_NEAR(sgp4.orbitalPeriod(), 1.0 / 15.5, 1e-4);
    EXPECT_NE(sgp4.orbitalPeriod(), 1.0 / 15.5);
    EXPECT_NEAR(sgp4.orbitalPeriod(), 2.0 * M_PI / sgp4.meanMotion(), 1e-15);

    // A semi-major axis of about 6800 km, in light-years.
    EXPECT_NEAR(sgp4.semiMajorAxis(), 7.2e-10, 0.05e-10);
    EXPECT_DOUBLE_EQ(sgp4.semiMajorAxis(), rec.a * 6378.137 * 1.0570008340246156e-13);

    // Reading a position does not move the elements.
    sgp4.getDeltaAtTime(sgp4.epoch() + 3.0);
    EXPECT_EQ(sgp4.meanAnomaly(), rec.mo);
}

TEST(SGP4, FlaggedElementSetsStillGivePositions) {
    // Decayed in 2005 (perigee below the surface): numbers all the same, a day after epoch.
    SGP4 decayed("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                 "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
    EXPECT_EQ(decayed.satrec().error, kSgp4ErrorSubOrbital);
    const std::optional<Vec3d> p = decayed.getDeltaAtTime(decayed.epoch() + 1.0);
    ASSERT_TRUE(p);
    EXPECT_NE(decayed.satrec().error, 0);
    EXPECT_GT(decayed.orbitalPeriod(), 0.0);

    // Where the propagator cannot write a position there is none.
    SGP4 broken("1 33334U 78066F   06174.85818871  .00000620  00000-0  10000-3 0  6809",
                "2 33334  68.4714 236.1303 5602877 123.7484 302.5767  0.00001000 67521");
    EXPECT_FALSE(broken.getDeltaAtTime(broken.epoch()));
    EXPECT_EQ(broken.satrec().error, kSgp4ErrorSemiLatusRectum);
}

TEST(SGP4, BadTextGivesNoPropagator) {
    EXPECT_THROW(SGP4("", ""), ElementSetError);
    EXPECT_THROW(SGP4(kIss1, kIss2.substr(0, 40)), ElementSetError);
}

TEST(SGP4, SetSatrecReplacesTheWholeRecord) {
    SGP4 a(kIss1, kIss2);
    SGP4 b("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753",
           "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667");
    a.setSatrec(b.satrec());
    EXPECT_EQ(a.satrec().satnum, 5);
    EXPECT_EQ(*a.getDeltaAtTime(b.epoch() + 0.1), *b.getDeltaAtTime(b.epoch() + 0.1));
}
