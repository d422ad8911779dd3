// Rise and set as almanacs time them (the U.S. Naval Observatory's tables, the Astronomical Almanac):
// the centre of a star or planet at -34' (refraction at the horizon), the Sun at -50' (refraction and
// a 16' semi-diameter), the Moon's upper limb at -34' seen from the observer (its topocentric
// semi-diameter, its parallax for the date in the topocentric altitude itself; Meeus, Astronomical
// Algorithms, ch. 15, h0 = 0.7275 pi - 34' in geocentric terms).
//
// The reference times come from an independent computation written here with ERFA (the IAU SOFA
// library): the Sun and Jupiter from eraEpv00 and eraPlan94 with light time and annual aberration, the
// Moon from eraMoon98, Sirius from its Hipparcos place and proper motion, all turned into the observer's
// horizon by the IAU 2006/2000A celestial-to-terrestrial matrix (eraC2t06a) and the WGS84 place
// (eraGd2gc), then each crossing of the almanac altitude found by bisection. The objects under test are
// the application's own: the built-in planet and moon files and the star catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include <erfa.h>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "astro/Location.h"
#include "foundation/Time.h"
#include "sky/ConstellationID.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kMinute = 1.0 / 1440;
constexpr double kArcmin = kDeg / 60;
constexpr double kAuMetres = 1.495978707e11;
constexpr double kLightDayAu = 173.1446326846693;
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kAuKm = 1.495978707e8;

enum class Body { sun, moon, jupiter, sirius };

// Julian date (UTC) of a calendar moment.
double utc(int y, int m, int d, int h = 0, int min = 0) {
    double d1, d2;
    eraDtf2d("UTC", y, m, d, h, min, 0.0, &d1, &d2);
    return d1 + d2;
}

// The body's apparent geocentric direction and distance (AU), GCRS, at UTC Julian date t.
void geocentric(Body body, double t, double p[3], double tt[2]) {
    double a1, a2;
    eraUtctai(t, 0, &a1, &a2);
    eraTaitt(a1, a2, &tt[0], &tt[1]);
    double pvh[2][3], pvb[2][3];
    eraEpv00(tt[0], tt[1], pvh, pvb);
    double v[3];
    eraSxp(1 / kLightDayAu, pvb[1], v);
    const double bm1 = std::sqrt(1 - eraPdp(v, v));
    const double sunDistance = eraPm(pvh[0]);
    auto aberrate = [&](double q[3]) {
        double r, u[3], w[3];
        eraPn(q, &r, u);
        eraAb(u, v, sunDistance, bm1, w);
        eraSxp(r, w, q);
    };
    switch (body) {
    case Body::moon: {
        double pv[2][3];
        eraMoon98(tt[0], tt[1], pv);
        eraCp(pv[0], p);
        return;
    }
    case Body::sun: {
        double q[3];
        eraSxp(-1, pvh[0], q); // light time of the Sun's own motion about the barycentre is below 0.1"
        aberrate(q);
        eraCp(q, p);
        return;
    }
    case Body::jupiter: {
        double q[3], tau = 0;
        for (int i = 0; i < 3; ++i) {
            double pv[2][3];
            eraPlan94(tt[0], tt[1] - tau, 5, pv);
            eraPmp(pv[0], pvh[0], q);
            tau = eraPm(q) / kLightDayAu;
        }
        aberrate(q);
        eraCp(q, p);
        return;
    }
    case Body::sirius: {
        // Hipparcos (new reduction, van Leeuwen 2007): RA 101.28715533, Dec -16.71611586 degrees at
        // J2000, proper motion -546.01, -1223.07 mas a year; its 2.6 pc are far beyond any parallax here.
        const double years = (tt[0] - 2451545.0 + tt[1]) / 365.25;
        const double masYear = kDeg / 3600000;
        const double dec = -16.71611586 * kDeg + years * -1223.07 * masYear;
        const double ra = 101.28715533 * kDeg + years * -546.01 * masYear / std::cos(dec);
        double q[3];
        eraS2c(ra, dec, q);
        eraSxp(5.5e5, q, q);
        aberrate(q);
        eraCp(q, p);
        return;
    }
    }
}

struct Topocentric {
    double altitude; // radians, geometric (no refraction)
    double distance; // AU
};

Topocentric topocentric(Body body, double t, double latitude, double longitude) {
    double p[3], tt[2];
    geocentric(body, t, p, tt);
    double rc2t[3][3], terrestrial[3], observer[3];
    eraC2t06a(tt[0], tt[1], t, 0, 0, 0, rc2t); // UT1 taken as UTC: under a second of time
    eraRxp(rc2t, p, terrestrial);
    eraGd2gc(1, longitude, latitude, 0, observer);
    double d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = terrestrial[i] - observer[i] / kAuMetres;
    double up[3] = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                    std::sin(latitude)};
    const double r = eraPm(d);
    return {std::asin(eraPdp(d, up) / r), r};
}

double almanacAltitude(Body body, double distance) {
    switch (body) {
    case Body::sun:
        return -50 * kArcmin;
    case Body::moon:
        return -34 * kArcmin - std::asin(kMoonRadiusKm / (distance * kAuKm));
    default:
        return -34 * kArcmin;
    }
}

// The first rise (or set) in [start, start + 1): ten-minute samples, then bisection to a millisecond.
// The threshold is the body's almanac altitude, or the given geometric altitude of its centre.
double referenceEvent(Body body, bool rise, double start, double latitude, double longitude,
                      std::optional<double> centreAltitude = std::nullopt) {
    auto g = [&](double t) {
        const Topocentric h = topocentric(body, t, latitude, longitude);
        const double above = h.altitude - centreAltitude.value_or(almanacAltitude(body, h.distance));
        return rise ? above : -above;
    };
    const double step = 10 * kMinute;
    double a = start, ga = g(a);
    for (double b = start + step; b <= start + 1 + 1e-9; b += step) {
        const double gb = g(b);
        if (ga < 0 && gb >= 0) {
            double lo = a, hi = b;
            for (int i = 0; i < 40; ++i) {
                const double mid = (lo + hi) / 2;
                (g(mid) < 0 ? lo : hi) = mid;
            }
            return (lo + hi) / 2;
        }
        a = b;
        ga = gb;
    }
    return kNoDate;
}

class AlmanacHorizon : public ::testing::Test {
protected:
    void SetUp() override {
        openFixtureStars();
        boundaryFrame_ = ConstellationID::inverseBoundaryEpochMatrix();
        MovingObject::resetAll();
        MovingObject::registerWithObjectModel();
        MovingObject::loadPlanets();
        MovingObject::loadMoons();
        ASSERT_TRUE(MovingObject::homePlanet() && MovingObject::moon());
    }
    // Loading the planets sets the constellation frame from the Earth's model; later tests expect the
    // one they started with.
    void TearDown() override {
        MovingObject::resetAll();
        ConstellationID::setInverseBoundaryEpochMatrix(boundaryFrame_);
    }

    CelestialObjectPtr object(Body body) {
        switch (body) {
        case Body::sun:
            return Star::getSun();
        case Body::moon:
            return MovingObject::moon();
        case Body::jupiter:
            return CelestialObject::findByUniqueId("p5");
        case Body::sirius:
            return Star::getObject(1);
        }
        return nullptr;
    }
    TempHome home;
    Mat3d boundaryFrame_;
};

const char* bodyName(Body body) {
    switch (body) {
    case Body::sun:
        return "Sun";
    case Body::moon:
        return "Moon";
    case Body::jupiter:
        return "Jupiter";
    case Body::sirius:
        return "Sirius";
    }
    return "?";
}

} // namespace

// Washington, D.C. (38.9 N, 77.0 W), local days of Eastern Standard Time (UTC - 5) in winter, summer and
// spring: every rise and set within 15 seconds of the reference (they agree within 5), well inside the
// minute the tables print.
TEST_F(AlmanacHorizon, RiseAndSetAgreeWithTheAlmanacConventions) {
    const double latitude = 38.9 * kDeg, longitude = -77.0 * kDeg;
    Location place(latitude, longitude, MovingObject::homePlanet());
    ASSERT_EQ(object(Body::sirius)->name(), "Sirius");
    ASSERT_EQ(object(Body::jupiter)->name(), "Jupiter");
    int events = 0;
    for (double start : {utc(2026, 12, 15, 5), utc(2026, 6, 21, 5), utc(2027, 3, 2, 5)}) {
        for (Body body : {Body::sun, Body::moon, Body::jupiter, Body::sirius}) {
            CelestialObjectPtr o = object(body);
            ASSERT_TRUE(o);
            for (bool rise : {true, false}) {
                SCOPED_TRACE(std::string(bodyName(body)) + (rise ? " rise " : " set ") +
                             std::to_string(start));
                const double expected = referenceEvent(body, rise, start, latitude, longitude);
                const double got = rise ? o->almanacRiseTimeAtLocation(place, start, start + 1)
                                        : o->almanacSetTimeAtLocation(place, start, start + 1);
                if (expected == kNoDate) {
                    EXPECT_EQ(got, kNoDate);
                    continue;
                }
                ++events;
                EXPECT_NEAR(got, expected, 0.25 * kMinute);
            }
        }
    }
    EXPECT_GE(events, 22); // the Moon skips a rise or a set on some days
}

// The thresholds themselves: -34' for a star and a planet, -50' for the Sun, and for the Moon -34' less
// its semi-diameter (14.7' to 16.8' over its orbit) as the observer sees it.
TEST_F(AlmanacHorizon, EachObjectHasItsAlmanacAltitude) {
    Location place(38.9 * kDeg, -77.0 * kDeg, MovingObject::homePlanet());
    const double t = utc(2026, 12, 15, 10, 30);
    EXPECT_NEAR(object(Body::sirius)->almanacHorizonAltitudeAtTime(place, t), -34 * kArcmin, 1e-12);
    EXPECT_NEAR(object(Body::jupiter)->almanacHorizonAltitudeAtTime(place, t), -34 * kArcmin, 1e-12);
    EXPECT_NEAR(object(Body::sun)->almanacHorizonAltitudeAtTime(place, t), -50 * kArcmin, 1e-12);
    const Topocentric moon = topocentric(Body::moon, t, 38.9 * kDeg, -77.0 * kDeg);
    const double h0 = object(Body::moon)->almanacHorizonAltitudeAtTime(place, t);
    EXPECT_NEAR(h0, almanacAltitude(Body::moon, moon.distance), 0.05 * kArcmin);
    EXPECT_LT(h0, -(34 + 14.7) * kArcmin);
    EXPECT_GT(h0, -(34 + 16.8) * kArcmin);
}

// USNO, Washington DC (38.9 N, 77.0 W), 2025 June 21: sunrise 05:43 EDT, sunset 20:37 EDT, rounded to
// the nearest minute.
TEST_F(AlmanacHorizon, SunriseAndSunsetOfThePublishedTable) {
    Location dc(38.9 * kDeg, -77.0 * kDeg, MovingObject::homePlanet());
    const double midnight = utc(2025, 6, 21, 4);
    auto sun = Star::getSun();
    EXPECT_NEAR(sun->almanacRiseTimeAtLocation(dc, midnight, midnight + 1), utc(2025, 6, 21, 9, 43),
                0.5 * kMinute);
    EXPECT_NEAR(sun->almanacSetTimeAtLocation(dc, midnight, midnight + 1), utc(2025, 6, 22, 0, 37),
                0.5 * kMinute);
}

// Twilights begin and end with the Sun's centre 6, 12 and 18 degrees below the horizon, geometric: no
// refraction, no semi-diameter. Washington, D.C. (38.91 N, 77.04 W) on days of winter, late winter and
// summer: every dawn and dusk within 15 seconds of the reference, which tells apart a search in the
// wrong time scale (Delta-T, 69 s), an altitude off by a few arcminutes (refraction or the Sun's radius
// at these depths move the times by a minute or more) and the Sun's centre from its limb.
TEST_F(AlmanacHorizon, TwilightsAgreeWithTheGeometricSunCentre) {
    const double latitude = 38.91 * kDeg, longitude = -77.04 * kDeg;
    Location place(latitude, longitude, MovingObject::homePlanet());
    CelestialObjectPtr sun = object(Body::sun);
    ASSERT_TRUE(sun);
    struct Depth {
        const char* name;
        double altitude;
    };
    const Depth depths[] = {{"civil", -0.10471975511965978},
                            {"nautical", -0.20943951023931956},
                            {"astronomical", -0.3141592653589793}};
    for (double start : {utc(2026, 2, 13, 5), utc(2026, 12, 15, 5), utc(2026, 6, 21, 5)}) {
        for (const Depth& depth : depths) {
            for (bool dawn : {true, false}) {
                SCOPED_TRACE(std::string(depth.name) + (dawn ? " dawn " : " dusk ") + std::to_string(start));
                const double expected =
                    referenceEvent(Body::sun, dawn, start, latitude, longitude, depth.altitude);
                ASSERT_NE(expected, kNoDate);
                const double got = dawn ? sun->riseTimeAtLocation(place, depth.altitude, start, start + 1)
                                        : sun->setTimeAtLocation(place, depth.altitude, start, start + 1);
                EXPECT_NEAR(got, expected, 0.25 * kMinute) << (got - expected) * 86400 << " s";
            }
        }
    }
}
