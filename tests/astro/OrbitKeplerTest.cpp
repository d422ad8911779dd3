#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "astro/OrbitCodable.h"
#include "astro/OrbitKepler.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"

namespace orvella {
namespace {

constexpr double kGauss = 0.01720209895;
constexpr double kK = kGauss * kGauss;
constexpr double kDeg = std::numbers::pi / 180;

OrbitCodable record(double T, double q, double e, double i = 0, double w = 0, double node = 0,
                    double k = kK) {
    OrbitCodable r;
    r.className = OrbitCodable::ClassName::kepler;
    r.periapsisEpoch = T;
    r.periapsisDistance = q;
    r.k = k;
    r.eccentricity = e;
    r.inclination = i;
    r.argumentOfPerihelion = w;
    r.longitudeOfAscendingNode = node;
    return r;
}

// Root of a monotonic increasing function by bisection.
double bisect(const std::function<double(double)>& f, double lo, double hi) {
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (f(mid) < 0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Position from distance and true anomaly with the textbook element formulas, turned to J2000
// equatorial axes: independent of the orbit's own matrices and solvers.
Vec3d fromAnomaly(double r, double nu, double iDeg, double wDeg, double nodeDeg) {
    double i = iDeg * kDeg, u = wDeg * kDeg + nu, node = nodeDeg * kDeg;
    double x = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i));
    double y = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i));
    double z = r * std::sin(u) * std::sin(i);
    const double eps = 0.409092804222135;
    return Vec3d(x, y * std::cos(eps) - z * std::sin(eps), y * std::sin(eps) + z * std::cos(eps));
}

TEST(OrbitKepler, SectionsAndDerivedValues) {
    OrbitKepler ellipse(record(0, 1, 0.5));
    EXPECT_EQ(ellipse.type, OrbitKepler::Section::ellipse);
    EXPECT_NEAR(*ellipse.semiMajorAxis(), 2.0, 1e-15);
    EXPECT_NEAR(*ellipse.orbitalPeriod(), 2 * M_PI * std::sqrt(8.0 / kK), 1e-9);

    OrbitKepler parabola(record(0, 1, 1.0));
    EXPECT_EQ(parabola.type, OrbitKepler::Section::parabola);
    EXPECT_EQ(parabola.semiMajorAxis(), std::nullopt);
    EXPECT_EQ(parabola.orbitalPeriod(), std::nullopt);
    EXPECT_EQ(parabola.nearestPeriapsisDateToTime(1e6), 0.0);
    EXPECT_EQ(parabola.apoapsisDateOfRevolution(5), std::nullopt);

    OrbitKepler barelyHyperbolic(record(0, 1, 1.0000001));
    EXPECT_EQ(barelyHyperbolic.type, OrbitKepler::Section::hyperbola);
    EXPECT_LT(*barelyHyperbolic.semiMajorAxis(), 0);

    OrbitCodable nanE = record(0, 1, std::nan(""));
    EXPECT_EQ(OrbitKepler(nanE).type, OrbitKepler::Section::hyperbola);

    // Defaults: k = 1, everything else 0.
    OrbitCodable bare;
    OrbitKepler defaults(bare);
    EXPECT_EQ(defaults.k, 1.0);
    EXPECT_EQ(defaults._periapsisDistance, 0.0);
    EXPECT_EQ(defaults.type, OrbitKepler::Section::ellipse);
    EXPECT_EQ(defaults.semiMajorAxis(), 0.0);
}

TEST(OrbitKepler, PeriapsisAtTheEpochForEverySection) {
    for (double e : {0.3, 1.0, 1.7}) {
        OrbitKepler orbit(record(2450000.5, 0.8, e, 30, 40, 50));
        Vec3d expected = orbit.M_transform * Vec3d(0.8, 0, 0);
        EXPECT_NEAR((orbit.positionAtTime(2450000.5) - expected).length(), 0, 1e-12) << e;
        EXPECT_NEAR((expected - fromAnomaly(0.8, 0, 30, 40, 50)).length(), 0, 1e-12) << e;
    }
}

TEST(OrbitKepler, EllipseApoapsisAndRepetition) {
    OrbitKepler orbit(record(2451000, 1.2, 0.6, 10, 20, 30));
    double P = *orbit.orbitalPeriod();
    EXPECT_NEAR(orbit.positionAtTime(2451000 + P / 2).length(), 1.2 * 1.6 / 0.4, 1e-9);
    EXPECT_NEAR((orbit.positionAtTime(2451123.4) - orbit.positionAtTime(2451123.4 + P)).length(), 0, 1e-9);
}

TEST(OrbitKepler, UnrotatedOrbitLiesOnTheEquatorialXAxisAtPeriapsis) {
    OrbitKepler orbit(record(0, 2, 0.1));
    EXPECT_NEAR((orbit.positionAtTime(0) - Vec3d(2, 0, 0)).length(), 0, 1e-15);
    const double eps = 0.409092804222135;
    EXPECT_NEAR((orbit.M_transform * Vec3d(0, 1, 0) - Vec3d(0, std::cos(eps), std::sin(eps))).length(), 0,
                1e-15);
}

TEST(OrbitKepler, EllipseAgreesWithElementFormulas) {
    // An asteroid-like orbit, solved here by bisection on Kepler's equation (the orbit's own solver
    // stops within 1e-6 of the eccentric anomaly).
    const double q = 1.3, e = 0.45, T = 2455000.5;
    OrbitKepler orbit(record(T, q, e, 12.5, 250.3, 80.1));
    double a = q / (1 - e), n = std::sqrt(kK / (a * a * a));
    for (double dt : {-500.0, -3.0, 17.0, 400.0, 2000.0}) {
        double M = std::remainder(n * dt, 2 * M_PI);
        double E = bisect([&](double x) { return x - e * std::sin(x) - M; }, -M_PI - 1, M_PI + 1);
        double r = a * (1 - e * std::cos(E));
        double nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
        EXPECT_NEAR((orbit.positionAtTime(T + dt) - fromAnomaly(r, nu, 12.5, 250.3, 80.1)).length(), 0, 1e-5)
            << dt;
    }
}

TEST(OrbitKepler, ParabolicCometAgreesWithBarkersEquation) {
    const double q = 0.5, T = 2460000.5;
    OrbitKepler orbit(record(T, q, 1.0, 120.0, 70.0, 300.0));
    double n = std::sqrt(kK / (2 * q * q * q));
    // Up to several times pi / n from periapsis: the orbit never repeats.
    for (double dt : {-1500.0, -200.0, -10.0, 0.5, 30.0, 91.0, 400.0, 3000.0}) {
        double M = n * dt;
        double D = bisect([&](double x) { return x + x * x * x / 3 - M; }, -1e3, 1e3);
        Vec3d expected = fromAnomaly(q * (1 + D * D), 2 * std::atan(D), 120.0, 70.0, 300.0);
        Vec3d got = orbit.positionAtTime(T + dt);
        EXPECT_NEAR((got - expected).length(), 0, 1e-9 * expected.length()) << dt;
    }
    EXPECT_GT(orbit.positionAtTime(T + 3000).length(), 10 * orbit.positionAtTime(T + 91).length());
}

TEST(OrbitKepler, HyperbolicCometAgreesWithTheHyperbolicKeplerEquation) {
    const double q = 1.1, e = 1.2, T = 2458000.5;
    OrbitKepler orbit(record(T, q, e, 45.0, 10.0, 200.0));
    double a = q / (e - 1), n = std::sqrt(kK / (a * a * a));
    for (double dt : {-5000.0, -300.0, -1.0, 2.0, 60.0, 250.0, 20000.0}) {
        double M = n * dt;
        double H = bisect([&](double x) { return e * std::sinh(x) - x - M; }, -50, 50);
        double denominator = e * std::cosh(H) - 1;
        double r = a * denominator;
        double nu = std::atan2(std::sqrt(e * e - 1) * std::sinh(H), e - std::cosh(H));
        Vec3d expected = fromAnomaly(r, nu, 45.0, 10.0, 200.0);
        EXPECT_NEAR((orbit.positionAtTime(T + dt) - expected).length(), 0, 1e-9 * expected.length()) << dt;
    }
}

TEST(OrbitKepler, OpenOrbitsAreMirroredAboutTheApseLine) {
    for (double e : {1.0, 1.5}) {
        OrbitKepler orbit(record(100, 1, e));
        Vec3d before = orbit.positionAtTime(100 - 20), after = orbit.positionAtTime(100 + 20);
        EXPECT_NEAR(before.length(), after.length(), 1e-12);
        EXPECT_NEAR(before.x(), after.x(), 1e-12);
        Vec3d b = orbit.M_transform.transposed() * before, a = orbit.M_transform.transposed() * after;
        EXPECT_NEAR(b.y(), -a.y(), 1e-12);
        EXPECT_GT(a.y(), 0);
    }
}

TEST(OrbitKepler, NearestPeriapsisAndApoapsisDates) {
    // Exactly half a period from T (T = 0 keeps the halves exact): away from T.
    OrbitKepler atZero(record(0, 1, 0.2));
    double P = *atZero.orbitalPeriod();
    EXPECT_DOUBLE_EQ(atZero.nearestPeriapsisDateToTime(P / 2), P);
    EXPECT_DOUBLE_EQ(atZero.nearestPeriapsisDateToTime(-P / 2), -P);
    OrbitKepler orbit(record(1000, 1, 0.2));
    EXPECT_DOUBLE_EQ(orbit.nearestPeriapsisDateToTime(1000 + 0.4 * P), 1000);
    EXPECT_DOUBLE_EQ(*orbit.apoapsisDateOfRevolution(1000 + 0.1 * P), 1000 + P / 2);
    EXPECT_DOUBLE_EQ(*orbit.apoapsisDateOfRevolution(1000 - 0.1 * P), 1000 - P / 2);
}

TEST(OrbitKepler, Description) {
    OrbitKepler orbit(record(2451545, 1, 0.25, 90, 0, 12.5, 1));
    EXPECT_EQ(orbit.description(), "<OrbitKepler t0 = 2451545.0, r0 = 1.0, k = 1.0, e = 0.25, i = 90.0 deg, "
                                   "argPer = 0.0 deg, lonAsc = 12.5 deg >");
}

// Stumpff's c2 and c3 in long double: series near z = 0, closed forms elsewhere.
void stumpffReference(long double z, long double& c2, long double& c3) {
    if (std::fabs(z) < 0.5L) {
        long double t2 = 0.5L, t3 = 1.0L / 6, n = 2;
        c2 = c3 = 0;
        for (int k = 0; k < 30; ++k, n += 2) {
            c2 += t2;
            c3 += t3;
            t2 *= -z / ((n + 1) * (n + 2));
            t3 *= -z / ((n + 2) * (n + 3));
        }
    } else if (z > 0) {
        long double s = std::sqrt(z);
        c2 = (1 - std::cos(s)) / z;
        c3 = (s - std::sin(s)) / (s * s * s);
    } else {
        long double s = std::sqrt(-z);
        c2 = (std::cosh(s) - 1) / -z;
        c3 = (std::sinh(s) - s) / (s * s * s);
    }
}

// The conic propagated from periapsis by the universal variable in the textbook form (Curtis, Orbital
// Mechanics for Engineering Students, 3.7): position and velocity at periapsis, the universal Kepler
// equation solved by bisection over the whole range, then the Lagrange f and g. Long double throughout.
Vec3d universalReference(double q, double e, double k, double dt, double i, double w, double node) {
    const long double mu = k, r0 = q, v0 = std::sqrt(mu * (1 + (long double)e) / r0);
    const long double alpha = 2 / r0 - v0 * v0 / mu; // 1 / a
    const long double target = std::sqrt(mu) * std::fabs((long double)dt);
    long double lo = 0, hi = target / r0;
    for (int n = 0; n < 400; ++n) {
        long double X = (lo + hi) / 2, c2, c3;
        stumpffReference(alpha * X * X, c2, c3);
        // r0 vr0 / sqrt(mu) = 0 at periapsis.
        long double f = (1 - alpha * r0) * X * X * X * c3 + r0 * X - target;
        (f < 0 ? lo : hi) = X;
    }
    long double X = (lo + hi) / 2, c2, c3;
    stumpffReference(alpha * X * X, c2, c3);
    long double f = 1 - X * X / r0 * c2;
    long double g = std::fabs((long double)dt) - X * X * X / std::sqrt(mu) * c3;
    long double x = f * r0, y = g * v0 * (dt < 0 ? -1 : 1);
    double r = (double)std::sqrt(x * x + y * y);
    return fromAnomaly(r, (double)std::atan2(y, x), i, w, node);
}

// Every conic from the circle to a strong hyperbola, through e = 1 and the near-parabolic ellipses and
// hyperbolas whose eccentric or hyperbolic anomaly loses every digit, at dates far from periapsis.
TEST(OrbitKepler, EveryConicAgreesWithAnIndependentUniversalVariablePropagation) {
    const double T = 2453286.5;
    for (double q : {0.113, 1.0, 5.2}) {
        for (double e : {0.0, 0.2, 0.7, 0.97, 0.999, 0.9999, 0.9999999, 0.99999993, 1.0, 1.0000001, 1.00001,
                         1.01, 1.2, 1.5}) {
            OrbitKepler orbit(record(T, q, e, 63.17, 5.35, 182.46));
            for (double dt : {-36500.0, -8000.0, -1200.0, 300.0, 2500.0, 8104.0, 20000.0, 73000.0}) {
                const Vec3d expected = universalReference(q, e, kK, dt, 63.17, 5.35, 182.46);
                const Vec3d got = orbit.positionAtTime(T + dt);
                const double r = expected.length();
                EXPECT_NEAR(got.length() / r, 1.0, 1e-6) << "q " << q << " e " << e << " dt " << dt;
                EXPECT_LT((got - expected).length(), 1e-6 * r) << "q " << q << " e " << e << " dt " << dt;
            }
        }
    }
}

// C/2004 R2 (ASAS): q = 0.1128 AU, e = 0.99999993, periapsis 2004 Oct 7. Far out on its near-parabolic
// branch on 2026-12-15 10:30 UT: the eccentric anomaly 0.0073858 solved in 40-digit arithmetic (mpmath) from
// the same elements gives r = a (1 - e cos E) = 44.2729 AU.
TEST(OrbitKepler, NearParabolicCometIsFarFromItsPeriapsis) {
    OrbitKepler orbit(record(2453286.3973713205, 0.1128356575522295, 0.9999999303088787, 63.1736941321234,
                             5.353182778797772, 182.4635745173328, 0.0002959122082855911));
    EXPECT_NEAR(orbit.positionAtTime(2461389.9375).length(), 44.272885, 1e-5);
}

// Every comet of the built-in file on 2026-12-15 against the same independent propagation: among them
// the near-parabolic ones (e above 0.997) that a solve for the eccentric anomaly left near periapsis.
TEST(OrbitKepler, EveryBuiltInCometAgreesWithTheIndependentPropagation) {
    const auto file = nlohmann::json::parse(*readFile(*bundleResource("comets", "json")));
    const double t = 2461389.9375;
    int compared = 0, nearParabolic = 0;
    for (const auto& object : file.at("objects")) {
        const auto& o = object.at("orbit");
        if (o.value("className", "") != "OrbitKepler") continue;
        const OrbitCodable r = OrbitCodable::decode(o);
        OrbitKepler orbit(r);
        const double q = *r.periapsisDistance, e = r.eccentricity.value_or(0);
        const Vec3d expected =
            universalReference(q, e, r.k.value_or(1), t - *r.periapsisEpoch, r.inclination.value_or(0),
                               r.argumentOfPerihelion.value_or(0), r.longitudeOfAscendingNode.value_or(0));
        EXPECT_LT((orbit.positionAtTime(t) - expected).length(), 1e-6 * expected.length())
            << object.at("names").dump();
        ++compared;
        nearParabolic += e > 0.997;
    }
    EXPECT_GT(compared, 1600);
    EXPECT_GT(nearParabolic, 70);
}

TEST(OrbitKepler, AFailedSolveIsAnAbsentPositionNeverTheCentre) {
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        double q, e, t;
    };
    for (const Case& c :
         {Case{1, 1.5, nan}, Case{1, 0.5, nan}, Case{1, 1.0, inf}, Case{1, 0.5, -inf}, Case{1, nan, 10},
          Case{-1, 0.5, 10}, Case{nan, 0.5, 10}, Case{1, -0.5, 10}, Case{1, 1.5, -inf}}) {
        OrbitKepler orbit(record(0, c.q, c.e));
        EXPECT_FALSE(orbit.solvedPositionAtTime(c.t)) << c.q << " " << c.e << " " << c.t;
        const Vec3d p = orbit.positionAtTime(c.t);
        EXPECT_FALSE(Orbit::isPresent(p)) << c.q << " " << c.e << " " << c.t;
        EXPECT_TRUE(std::isnan(p.length()));
    }
    Logger::shared().setOutput(&std::cerr);
    // Finite dates with elements that have no conic are reported, once per orbit.
    EXPECT_NE(log.str().find("Kepler's equation did not converge for <OrbitKepler"), std::string::npos);
    // A periapsis distance of 0 (a record without one) is a body on its centre, not a failure.
    OrbitKepler bare(record(0, 0, 0));
    EXPECT_EQ(bare.positionAtTime(100), Vec3d(0, 0, 0));
}

} // namespace
} // namespace orvella

namespace orvella {
namespace {

std::vector<std::string> titles(const ObjectDetailsDelegate::Section& section) {
    std::vector<std::string> out;
    for (const auto& e : section.entries)
        out.push_back(e.title);
    return out;
}

TEST(OrbitKeplerRows, EllipseDetailsAndSummary) {
    OrbitKepler orbit(record(2451545.0, 1.0, 0.5, 10, 20, 30));
    double P = *orbit.orbitalPeriod();
    auto section = orbit.detailsSectionAtTime(2451545.0 - 0.001 * P);
    EXPECT_FALSE(section.title);
    EXPECT_EQ(titles(section), (std::vector<std::string>{
                                   "Class", "Semi-major axis (a)", "Orbital period (P)", "Periapsis distance",
                                   "Periapsis date", "Apoapsis distance", "Apoapsis date", "Mean anomaly (M)",
                                   "Eccentricity (e)", "Inclination (i)",
                                   "Longitude of the ascending node (☊)", "Argument of periapsis (ω)"}));
    for (const auto& e : section.entries) {
        EXPECT_TRUE(e.subTitle) << e.title;
        EXPECT_FALSE(e.image);
        EXPECT_FALSE(e.onSelection);
    }
    EXPECT_EQ(section.entries[0].subTitle, "Elliptical");
    // Shortly before periapsis the mean anomaly is just below a full turn.
    EXPECT_EQ(section.entries[7].subTitle->rfind("359.", 0), 0u) << *section.entries[7].subTitle;

    auto summary = orbit.summaryDataFields();
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0], (Orbit::DataField{"Class", "Elliptical"}));
    EXPECT_EQ(summary[1], (Orbit::DataField{"Semi-major axis", "2 AU (299.2 million km)"}));
    EXPECT_EQ(summary[2].key, "Orbital period");
    EXPECT_EQ(summary[2].value, section.entries[2].subTitle);
    EXPECT_EQ(section.entries[5].subTitle, "3 AU (448.8 million km)"); // apoapsis q (1 + e) / (1 - e)
    EXPECT_EQ(section.entries[8].subTitle, "0.5");
}

TEST(OrbitKeplerRows, OpenOrbitDetailsAndSummary) {
    for (double e : {1.0, 1.3}) {
        OrbitKepler orbit(record(2451545.0, 1.0, e));
        auto section = orbit.detailsSectionAtTime(2451600.0);
        EXPECT_EQ(titles(section), (std::vector<std::string>{
                                       "Class", "Periapsis distance", "Periapsis date", "Mean anomaly (M)",
                                       "Eccentricity (e)", "Inclination (i)",
                                       "Longitude of the ascending node (☊)", "Argument of periapsis (ω)"}));
        EXPECT_EQ(section.entries[0].subTitle, e == 1.0 ? "Parabolic" : "Hyperbolic");
        auto summary = orbit.summaryDataFields();
        ASSERT_EQ(summary.size(), 3u);
        EXPECT_EQ(summary[1].key, "Periapsis distance");
        EXPECT_EQ(summary[2].key, "Periapsis date");
        EXPECT_NE(summary[2].value.find("2000"), std::string::npos) << summary[2].value;
    }
}

// A near-parabolic comet's ellipse (q = 0.3 AU, e = 0.99998: a = 15,000 AU, a period of 1.8 million
// years, beyond the 6,000 years the sky is drawn for) is described by its periapsis as a parabola is: no
// semi-major axis, no period, no apoapsis. An ellipse whose period fits keeps them (q = 0.9 AU,
// e = 0.9995: a = 1,800 AU, 76,000 years would not; e = 0.97: a = 30 AU, 164 years does).
TEST(OrbitKeplerRows, AnEllipseLongerThanTheDrawnDatesIsDescribedByItsPeriapsis) {
    OrbitKepler comet(record(2451545.0, 0.3, 0.99998));
    ASSERT_EQ(comet.type, OrbitKepler::Section::ellipse);
    EXPECT_GT(*comet.orbitalPeriod(), 1e6 * 365.25);
    EXPECT_EQ(titles(comet.detailsSectionAtTime(2451600.0)),
              (std::vector<std::string>{"Class", "Periapsis distance", "Periapsis date", "Mean anomaly (M)",
                                        "Eccentricity (e)", "Inclination (i)",
                                        "Longitude of the ascending node (☊)", "Argument of periapsis (ω)"}));
    auto summary = comet.summaryDataFields();
    ASSERT_EQ(summary.size(), 3u);
    EXPECT_EQ(summary[0], (Orbit::DataField{"Class", "Elliptical"}));
    EXPECT_EQ(summary[1].key, "Periapsis distance");
    EXPECT_EQ(summary[2].key, "Periapsis date");
    EXPECT_FALSE(OrbitKepler(record(2451545.0, 0.9, 0.9995)).describedAsClosed());

    OrbitKepler halley(record(2451545.0, 0.9, 0.97));
    EXPECT_TRUE(halley.describedAsClosed());
    EXPECT_EQ(halley.summaryDataFields()[1].key, "Semi-major axis");
}

} // namespace
} // namespace orvella
