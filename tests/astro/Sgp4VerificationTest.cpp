// The standard SGP4 verification set (SGP4-VER.TLE) against its published results (tcppver.out), run
// the way the reference test program runs it: WGS-72, each satellite from its start to its stop time in
// its step, stopping at the first error.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "astro/ElementSet.h"
#include "astro/Sgp4Propagator.h"

using namespace orvella;

namespace {

struct StateLine {
    double tsince = 0;
    Vec3d r, v;
};

struct Case {
    std::int64_t satnum = 0;
    char method = 'n';
    std::int32_t irez = 0;
    std::vector<StateLine> lines;
};

std::vector<Case> readExpected() {
    std::istringstream in(test::readTextFile(test::fixturePath("sgp4/tcppver.out")));
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (line.find("xx") != std::string::npos) {
            cases.emplace_back();
            fields >> cases.back().satnum;
            continue;
        }
        StateLine s;
        fields >> s.tsince >> s.r[0] >> s.r[1] >> s.r[2] >> s.v[0] >> s.v[1] >> s.v[2];
        if (fields && !cases.empty()) cases.back().lines.push_back(s);
    }
    return cases;
}

struct RunError {
    std::int64_t satnum;
    double tsince;
    int code;
};

// Runs every element set of the verification file like the reference test program.
std::vector<Case> runVerification(std::vector<RunError>& errors) {
    std::istringstream in(test::readTextFile(test::fixturePath("sgp4/SGP4-VER.TLE")));
    std::vector<Case> cases;
    // Kept across satellites: when nothing is written at epoch the reference program prints the
    // previous satellite's last state, and tcppver.out records that.
    Vec3d r, v;
    std::string line1, line2;
    while (std::getline(in, line1)) {
        if (line1.rfind("1 ", 0) != 0) continue;
        std::getline(in, line2);
        ElementSetRunTimes times;
        elsetrec rec = twoLineElementsToSatrec(line1, line2, 'v', kGravityWgs72, &times);

        Case c;
        c.satnum = rec.satnum;
        c.method = rec.method;
        c.irez = rec.irez;
        sgp4Propagate(kGravityWgs72, rec, 0.0, r, v);
        c.lines.push_back({0.0, r, v});

        double tsince = times.startmfe;
        if (std::fabs(tsince) > 1.0e-8) tsince -= times.deltamin; // the epoch line is not repeated
        int error = rec.error;
        if (error != 0) errors.push_back({rec.satnum, 0.0, error});
        while (tsince < times.stopmfe && error == 0) {
            tsince = std::min(tsince + times.deltamin, times.stopmfe);
            error = sgp4Propagate(kGravityWgs72, rec, tsince, r, v);
            if (error != 0)
                errors.push_back({rec.satnum, tsince, error});
            else
                c.lines.push_back({tsince, r, v});
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace

TEST(Sgp4Verification, MatchesPublishedResultsWithWgs72) {
    // Positions within 1e-5 km and velocities within 1e-8 km/s of the published values (printed with 8 and
    // 9 decimals), with one exception. The published results come from a later release that no longer
    // brings the node into [0, 2 pi) in the low-inclination (Lyddane) form of the deep-space periodics.
    // Satellite 23599 (inclination 6.9 degrees) is the one case where that matters: from 420 minutes on,
    // its positions here differ from the published ones by up to 1 km and its velocities by up to 2e-4
    // km/s. Its value at 420 minutes is checked separately below.
    constexpr double kPositionToleranceKm = 1e-5;
    constexpr double kVelocityToleranceKmPerS = 1e-8;
    auto isNodeWrapCase = [](std::int64_t satnum, double tsince) {
        return satnum == 23599 && tsince >= 420.0;
    };
    constexpr double kNodeWrapPositionToleranceKm = 1.0;
    constexpr double kNodeWrapVelocityToleranceKmPerS = 5e-4;

    const std::vector<Case> expected = readExpected();
    std::vector<RunError> errors;
    const std::vector<Case> actual = runVerification(errors);
    ASSERT_EQ(expected.size(), 33u);
    ASSERT_EQ(actual.size(), expected.size());

    std::size_t compared = 0, deepSpace = 0, resonant = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Case& e = expected[i];
        const Case& a = actual[i];
        ASSERT_EQ(a.satnum, e.satnum);
        ASSERT_EQ(a.lines.size(), e.lines.size()) << "satellite " << e.satnum;
        if (a.method == 'd') ++deepSpace;
        if (a.irez != 0) ++resonant;
        for (std::size_t k = 0; k < e.lines.size(); ++k) {
            const StateLine& el = e.lines[k];
            const StateLine& al = a.lines[k];
            const bool wrap = isNodeWrapCase(e.satnum, el.tsince);
            const double tolR = wrap ? kNodeWrapPositionToleranceKm : kPositionToleranceKm;
            const double tolV = wrap ? kNodeWrapVelocityToleranceKmPerS : kVelocityToleranceKmPerS;
            EXPECT_NEAR(al.tsince, el.tsince, 1e-6) << "satellite " << e.satnum;
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(al.r[j], el.r[j], tolR)
                    << "satellite " << e.satnum << " at " << el.tsince << " min, r[" << j << "]";
                EXPECT_NEAR(al.v[j], el.v[j], tolV)
                    << "satellite " << e.satnum << " at " << el.tsince << " min, v[" << j << "]";
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 667u);
    EXPECT_EQ(deepSpace, 24u);
    EXPECT_EQ(resonant, 12u);

    // Where and why each run stopped. The published run reports code 3 (perturbed eccentricity) for 33334;
    // this release records 3 and carries on until the negative semi-latus rectum (4) ends the call.
    const std::vector<RunError> expectedErrors = {
        {22312, 494.2028672, kSgp4ErrorEccentricity},
        {28350, 1560.0, kSgp4ErrorEccentricity},
        {28872, 55.0, kSgp4ErrorDecayed},
        {29141, 440.0, kSgp4ErrorDecayed},
        {33333, 25.0, kSgp4ErrorSemiLatusRectum},
        {33334, 0.0, kSgp4ErrorSemiLatusRectum},
        {20413, 1844345.0, kSgp4ErrorDecayed},
    };
    ASSERT_EQ(errors.size(), expectedErrors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].satnum, expectedErrors[i].satnum);
        EXPECT_NEAR(errors[i].tsince, expectedErrors[i].tsince, 1e-6) << "satellite " << errors[i].satnum;
        EXPECT_EQ(errors[i].code, expectedErrors[i].code) << "satellite " << errors[i].satnum;
    }
}

TEST(Sgp4Verification, LowInclinationNodeStaysInRange) {
    // 23599 at 420 minutes, where the node handling of this release matters. Reference: python-sgp4 2.15
    // in its operation mode "a", which keeps that handling.
    std::istringstream in(test::readTextFile(test::fixturePath("sgp4/SGP4-VER.TLE")));
    std::string line1, line2;
    while (std::getline(in, line1) && line1.rfind("1 23599", 0) != 0) {
    }
    std::getline(in, line2);
    elsetrec rec = twoLineElementsToSatrec(line1, line2, 'v', kGravityWgs72);
    Vec3d r, v;
    ASSERT_EQ(sgp4Propagate(kGravityWgs72, rec, 420.0, r, v), 0);
    EXPECT_NEAR(r[0], 4083.18551180, 1e-7);
    EXPECT_NEAR(r[1], 22910.88306802, 1e-7);
    EXPECT_NEAR(r[2], 2786.35642660, 1e-7);
    EXPECT_NEAR(v[0], -2.536610941, 1e-9);
    EXPECT_NEAR(v[1], 1.383768875, 1e-9);
    EXPECT_NEAR(v[2], 0.168165414, 1e-9);
}
