#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <erfa.h>

#include "astro/DE404Theory.h"
#include "astro/OrbitDE404.h"

namespace orvella {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kArcsec = kDeg / 3600.0;

// Walks an argument stream: periodic terms, polynomial terms, coefficients per array.
struct Shape {
    int periodic = 0, polynomial = 0, coefficients = 0, streamLength = 0;
};
Shape shapeOf(const de404::PlanetSeriesTable& table) {
    Shape s;
    const auto& a = table.argumentTable;
    std::size_t i = 0;
    for (;;) {
        int np = a[i++];
        if (np < 0) break;
        if (np == 0) {
            int nt = a[i++];
            ++s.polynomial;
            s.coefficients += nt + 1;
            continue;
        }
        i += 2 * std::size_t(np);
        int nt = a[i++];
        ++s.periodic;
        s.coefficients += 2 * (nt + 1);
    }
    s.streamLength = int(i);
    return s;
}

TEST(DE404Theory, TablesHaveThePublishedShapes) {
    struct Row {
        std::array<int, 9> harmonics;
        int power, periodic, coefficients;
        double distance;
    };
    const Row rows[9] = {
        {{11, 14, 10, 11, 4, 5, 2, 0, 0}, 6, 129, 400, 0.3870983098},
        {{5, 14, 13, 8, 4, 5, 1, 0, 0}, 5, 107, 284, 0.72332982},
        {{1, 9, 14, 17, 5, 5, 2, 1, 0}, 4, 134, 460, 1.0},
        {{0, 5, 12, 24, 9, 7, 3, 2, 0}, 5, 200, 677, 1.53033488271},
        {{0, 0, 1, 0, 9, 16, 7, 5, 0}, 6, 141, 595, 5.2026032092},
        {{0, 0, 1, 0, 8, 18, 9, 5, 0}, 7, 214, 788, 9.55758135486},
        {{0, 0, 0, 0, 5, 10, 9, 12, 0}, 6, 176, 532, 19.2184460618},
        {{0, 0, 0, 0, 3, 8, 7, 9, 0}, 3, 58, 162, 30.1103868694},
        {{0, 0, 0, 0, 2, 2, 9, 13, 13}, 7, 172, 604, 39.54},
    };
    for (int b = 0; b < 9; ++b) {
        SCOPED_TRACE(b);
        const auto& t = de404::planetSeriesTables[b];
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(t.maxHarmonic[i], rows[b].harmonics[i]);
        EXPECT_EQ(t.maxPowerOfT, rows[b].power);
        Shape s = shapeOf(t);
        EXPECT_EQ(s.periodic, rows[b].periodic);
        EXPECT_EQ(s.polynomial, 1);
        EXPECT_EQ(s.coefficients, rows[b].coefficients);
        EXPECT_EQ(std::size_t(s.streamLength), t.argumentTable.size());
        EXPECT_EQ(t.longitudeTable.size(), std::size_t(rows[b].coefficients));
        EXPECT_EQ(t.latitudeTable.size(), std::size_t(rows[b].coefficients));
        EXPECT_EQ(t.radiusTable.size(), std::size_t(rows[b].coefficients));
        EXPECT_EQ(t.meanDistance, rows[b].distance);
    }
    // Mercury starts with its mean longitude polynomial of degree 3, then 1 Me - 10 Ea + 11 Ma.
    const auto& me = de404::planetSeriesTables[0];
    EXPECT_EQ(me.argumentTable[0], 0);
    EXPECT_EQ(me.argumentTable[1], 3);
    EXPECT_EQ(me.longitudeTable[0], 35.85255);
    EXPECT_EQ(me.longitudeTable[2], 53810162857.56026);
    EXPECT_EQ(me.longitudeTable[3], 908082.18475);
    const std::int8_t term[] = {3, 1, 1, -10, 3, 11, 4, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(me.argumentTable[2 + i], term[i]);
    EXPECT_EQ(de404::planetMeanLongitudes[4].phase, 123665.46746400002);
    EXPECT_EQ(de404::planetMeanLongitudes[0].frequency, 53810162868.8982);

    // Lunar tables.
    EXPECT_EQ(de404::lunarLR.size(), 118u);
    EXPECT_EQ(de404::lunarLRT.size(), 38u);
    EXPECT_EQ(de404::lunarLRT2.size(), 25u);
    EXPECT_EQ(de404::lunarMB.size(), 77u);
    EXPECT_EQ(de404::lunarBT.size(), 16u);
    EXPECT_EQ(de404::lunarBT2.size(), 12u);
    EXPECT_EQ(de404::lunarLR[0], (std::array<std::int16_t, 8>{0, 0, 1, 0, 22639, 5858, -20905, -3550}));
    EXPECT_EQ(de404::lunarMB[0], (std::array<std::int16_t, 6>{0, 0, 0, 1, 18461, 2387}));
}

TEST(DE404Theory, MeanObliquityAtJ2000) {
    Obliquity ob = meanObliquity(2451545.0);
    EXPECT_DOUBLE_EQ(ob.epsilon, 84381.412 * 4.84813681109536e-06);
    EXPECT_NEAR(ob.epsilon, 0.4090926297, 1e-10);
}

TEST(DE404Theory, PrecessionAtJ2000IsIdentityAndRoundTrips) {
    const Vec3d v(0.3, -0.8, 0.52);
    for (int direction : {1, -1}) {
        Vec3d w = v;
        precessVector(w, direction, 2451545.0);
        EXPECT_EQ(w, v);
    }
    for (double jd : {2415020.5, 2448976.5, 2488070.0}) {
        Vec3d w = v;
        precessVector(w, -1, jd);
        EXPECT_GT((w - v).length(), 1e-4);
        precessVector(w, 1, jd);
        EXPECT_NEAR((w - v).length(), 0, 1e-14);
    }
}

TEST(DE404Theory, PrecessionMatchesIauModel) {
    // 2050: the J2000 equinox direction carried to the date, against ERFA's IAU 2006 precession.
    const double jd = 2469807.5;
    Vec3d w(1, 0, 0);
    precessVector(w, -1, jd);
    double rp[3][3];
    eraPmat06(jd, 0, rp);
    double p[3] = {1, 0, 0}, q[3];
    eraRxp(rp, p, q);
    EXPECT_LT(w.angle(Vec3d(q[0], q[1], q[2])), 0.05 * kArcsec);
}

TEST(DE404Theory, EarthMoonBarycentreAtJ2000) {
    Vec3d emb = planetHeliocentricPosition(2, 2451545.0);
    EXPECT_NEAR(emb.length(), 0.983309964, 1e-8);
    // On the ecliptic: z / y is about tan(obliquity).
    EXPECT_NEAR(emb.z() / emb.y(), 0.4336, 0.0005);
}

TEST(DE404Theory, VenusMeeusExample32a) {
    // 1992 December 20, 0h TD: L = 26.11428 deg, B = -2.62070 deg, R = 0.724603 AU (ecliptic of date).
    const double jd = 2448976.5;
    Vec3d v = planetHeliocentricPosition(1, jd);
    precessVector(v, -1, jd);
    Obliquity ob = meanObliquity(jd);
    double y = ob.cosEpsilon * v.y() + ob.sinEpsilon * v.z();
    double z = -ob.sinEpsilon * v.y() + ob.cosEpsilon * v.z();
    double L = std::atan2(y, v.x());
    if (L < 0) L += 2 * std::numbers::pi;
    double B = std::asin(z / v.length());
    EXPECT_NEAR(L, 26.11428 * kDeg, 3 * kArcsec);
    EXPECT_NEAR(B, -2.62070 * kDeg, 3 * kArcsec);
    EXPECT_NEAR(v.length(), 0.724603, 2e-6);
}

TEST(DE404Theory, MoonMeeusExample47a) {
    // 1992 April 12, 0h TD: geometric longitude of the mean equinox of date 133.162655 deg (apparent
    // 133.167265 deg with nutation +0.004610 deg), latitude -3.229126 deg, distance 368409.7 km.
    LunarPosition m = lunarPosition(2448724.5);
    EXPECT_NEAR(m.longitude / kDeg, 133.162655, 0.001);
    EXPECT_NEAR(m.longitude / kDeg + 0.004610, 133.167265, 0.001);
    EXPECT_NEAR(m.latitude / kDeg, -3.229126, 0.001);
    EXPECT_NEAR(m.distance * kLunarTheoryKilometresPerAU, 368409.7, 10.0);
}

// The values that the tables' transcription was checked with (tools/data/sources/de404/README.md):
// an evaluator of the published routines gives these to the digits shown.
TEST(DE404Theory, ReproducesTheTranscriptionChecks) {
    LunarPosition m = lunarPosition(2448724.5);
    EXPECT_NEAR(m.longitude / kDeg, 133.162733, 1e-6);
    EXPECT_NEAR(m.latitude / kDeg, -3.229340, 1e-6);
    EXPECT_NEAR(m.distance * kLunarTheoryKilometresPerAU, 368405.7, 0.05);

    EclipticPolar emb = planetSeriesEvaluate(de404::planetSeriesTables[2], 2451545.0);
    EXPECT_NEAR(std::remainder(emb.longitude / kDeg - 100.37942, 360.0), 0, 1e-5);
    EXPECT_NEAR(emb.latitude / kArcsec, -0.21, 0.005);
    EXPECT_NEAR(emb.radius, 0.983309964, 5e-10);
}

TEST(DE404Theory, MoonPolarAndRectangularAgree) {
    for (double jd = 2378496.5; jd < 2524593.5; jd += 7919.3) {
        LunarPosition m = lunarPosition(jd);
        EXPECT_GE(m.longitude, 0);
        EXPECT_LT(m.longitude, 2 * std::numbers::pi);
        EXPECT_NEAR(m.rectangular.length(), m.distance, 1e-15);
        EXPECT_GT(m.distance, 0.0023);
        EXPECT_LT(m.distance, 0.0028);
    }
}

// Simon et al. (1994) through ERFA, an independent theory of the inner planets, over 1900-2100. The
// differences are dominated by that theory's own errors (a few arcseconds, growing away from J2000).
TEST(DE404Theory, InnerPlanetsAgreeWithPlan94) {
    struct Case {
        int series, erfaBody;
        double arcsec, au;
    };
    const Case cases[] = {{0, 1, 6.0, 1e-5}, {1, 2, 6.0, 1e-5}, {2, 3, 10.0, 1e-5}};
    for (const Case& c : cases) {
        for (double jd = 2415020.5; jd <= 2488069.5; jd += 97.3) {
            Vec3d ours = planetHeliocentricPosition(c.series, jd);
            double pv[2][3];
            ASSERT_EQ(eraPlan94(jd, 0, c.erfaBody, pv), 0);
            Vec3d theirs(pv[0][0], pv[0][1], pv[0][2]);
            EXPECT_LT(ours.angle(theirs), c.arcsec * kArcsec) << "body " << c.series << " at " << jd;
            EXPECT_NEAR(ours.length(), theirs.length(), c.au) << "body " << c.series << " at " << jd;
        }
    }
}

// The Earth (barycentre minus the Moon's share) against ERFA's epv00, good to a few kilometres: this
// checks the barycentre series and the lunar theory together to a fraction of an arcsecond.
TEST(DE404Theory, EarthAgreesWithEpv00) {
    for (double jd = 2415020.5; jd <= 2488069.5; jd += 61.7) {
        Vec3d emb = planetHeliocentricPosition(2, jd);
        Vec3d moon = lunarPosition(jd).rectangular;
        precessVector(moon, 1, jd);
        Vec3d earth = emb - moon * 0.01214398779977472;
        double heliocentric[2][3], barycentric[2][3];
        eraEpv00(jd, 0, heliocentric, barycentric);
        Vec3d theirs(heliocentric[0][0], heliocentric[0][1], heliocentric[0][2]);
        EXPECT_LT(earth.angle(theirs), 0.3 * kArcsec) << jd;
        EXPECT_NEAR(earth.length(), theirs.length(), 1e-6) << jd;
    }
}

// Every digit of the theory, as it stood when the series were first transcribed and checked: the nine
// planets, the Moon and the orbits built on them at dates from 1800 to 2200 (tests/fixtures/de404/digits.txt,
// exact doubles in hexadecimal). Rearranging the evaluation for speed must not change a single one.
// ORVELLA_WRITE_DE404_DIGITS=1 writes the table anew.
TEST(DE404Theory, EveryDigitIsKept) {
    const char* const path = ORVELLA_FIXTURES_DIR "/de404/digits.txt";
    std::ostringstream out;
    char line[256];
    for (int i = 0; i < 41; ++i) {
        const double jd = 2378496.5 + i * 3652.4219 + i * 0.137;
        for (int body = 0; body < 9; ++body) {
            const Vec3d p = planetHeliocentricPosition(body, jd);
            std::snprintf(line, sizeof line, "%.17g %d %a %a %a\n", jd, body, p[0], p[1], p[2]);
            out << line;
        }
        const LunarPosition m = lunarPosition(jd);
        std::snprintf(line, sizeof line, "%.17g moon %a %a %a %a %a %a\n", jd, m.longitude, m.latitude,
                      m.distance, m.rectangular[0], m.rectangular[1], m.rectangular[2]);
        out << line;
        for (int index = 1; index <= OrbitDE404::kMaxIndex; ++index) {
            const Vec3d o = OrbitDE404(index).positionAtTime(jd);
            std::snprintf(line, sizeof line, "%.17g orbit %d %a %a %a\n", jd, index, o[0], o[1], o[2]);
            out << line;
        }
    }
    if (std::getenv("ORVELLA_WRITE_DE404_DIGITS")) {
        std::ofstream(path) << out.str();
        GTEST_SKIP() << "written " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream expected;
    expected << in.rdbuf();
    std::istringstream want(expected.str()), got(out.str());
    std::string a, b;
    int row = 0;
    while (std::getline(want, a)) {
        ASSERT_TRUE(std::getline(got, b));
        EXPECT_EQ(b, a) << "row " << row;
        ++row;
    }
    EXPECT_EQ(row, 41 * (10 + OrbitDE404::kMaxIndex));
}

TEST(DE404Theory, EvaluationsRunConcurrently) {
    const double jd = 2460000.5;
    Vec3d planet = planetHeliocentricPosition(5, jd);
    LunarPosition moon = lunarPosition(jd);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Interleave other dates so shared state, if any, would be disturbed.
                planetHeliocentricPosition(t, jd + i);
                lunarPosition(jd - i);
                if (!(planetHeliocentricPosition(5, jd) == planet)) ++mismatches;
                if (!(lunarPosition(jd).rectangular == moon.rectangular)) ++mismatches;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace orvella
