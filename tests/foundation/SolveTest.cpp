#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "foundation/Logger.h"
#include "foundation/Solve.h"

namespace orvella {
namespace {

// Captures the logger's output while it lives.
struct LogCapture {
    std::ostringstream out;
    LogCapture() { Logger::shared().setOutput(&out); }
    ~LogCapture() { Logger::shared().setOutput(&std::cerr); }
};

TEST(Solve, NewtonFindsSquareRootOfTwo) {
    int calls = 0;
    auto r = solve(
        [&](double x) {
            ++calls;
            return x * x - 2;
        },
        1.0, 0.0, 30);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, std::sqrt(2.0), 1e-5);
    EXPECT_LT(calls, 20);
}

TEST(Solve, CountOneExaminesOnlyTheStart) {
    auto f = [](double x) { return 3 * x; };
    EXPECT_EQ(solve(f, 2.0, 6.0, 1), 2.0);
    EXPECT_EQ(solve(f, 2.0, 7.0, 1), std::nullopt);
    // Two points: the start and one Newton iterate, which lands on the root of a line.
    ASSERT_TRUE(solve(f, 2.0, 7.0, 2));
    EXPECT_NEAR(*solve(f, 2.0, 7.0, 2), 7.0 / 3, 1e-9);
}

TEST(Solve, FlatFunctionGivesNothing) {
    EXPECT_EQ(solve([](double) { return 1.0; }, 0.0, 2.0, 30), std::nullopt);
}

TEST(SolveDeathTest, CountBelowOneStops) {
    EXPECT_DEATH(solve([](double x) { return x; }, 0, 0, 0), "count");
}

TEST(MinimizeSquared, OneNewtonStepOnALine) {
    auto r = minimizeSquared([](double x) { return x - 5; }, 0.0, 14.0, 1.0 / 86400, 1e-4);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 5.0, 1e-6);
}

TEST(MinimizeSquared, FindsTheMinimumOfAnOffsetParabola) {
    // F^2 = (x - 2)^2 + 1 has its minimum at 2 with value 1 (no root).
    auto r =
        minimizeSquared([](double x) { return std::sqrt((x - 2) * (x - 2) + 1); }, 30.0, 14.0, 1e-7, 1e-6);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 2.0, 1e-4);
}

TEST(MinimizeSquared, FlatFunctionStopsAtOnce) {
    EXPECT_EQ(minimizeSquared([](double) { return 3.0; }, 7.0, 14.0, 1e-5, 1e-4), 7.0);
}

TEST(FindMaximum, ClampedNewtonStepsReachThePeak) {
    auto r = findMaximum([](double x) { return -(x - 3) * (x - 3); }, nullptr, nullptr, 0.0, 1.0, 1e-9, 1e-4);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, 3.0, 1e-4);
}

TEST(FindMaximum, UsesSuppliedDerivatives) {
    int f1 = 0;
    auto r = findMaximum([](double x) { return std::sin(x); },
                         [&](double x) {
                             ++f1;
                             return std::cos(x);
                         },
                         [](double x) { return -std::sin(x); }, 1.0, 0.5, 1e-10, 1e-12);
    ASSERT_TRUE(r);
    EXPECT_NEAR(*r, M_PI / 2, 1e-9);
    EXPECT_GT(f1, 0);
}

TEST(FindMaximum, NoNegativeCurvatureLogsOnceAndGivesNothing) {
    LogCapture log;
    int evaluations = 0;
    auto r = findMaximum(
        [&](double x) {
            ++evaluations;
            return x * x;
        },
        nullptr, nullptr, 1.0, 1.0, 1e-6, 1e-4);
    EXPECT_EQ(r, std::nullopt);
    std::string text = log.out.str();
    EXPECT_NE(text.find("Solve (150): Couldn't find area of negative curvature"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1); // one line
    EXPECT_GT(evaluations, 49 * 4);
}

TEST(ShadowCone, ApexAxisAndHalfAngle) {
    ShadowCone cone = shadowCone(Vec3d(0, 0, 0), 2, Vec3d(10, 0, 0), 1);
    EXPECT_NEAR((cone.apex - Vec3d(20, 0, 0)).length(), 0, 1e-12);
    EXPECT_NEAR((cone.axis - Vec3d(-1, 0, 0)).length(), 0, 1e-12);
    EXPECT_DOUBLE_EQ(cone.halfAngle, std::atan(0.1));
    // The order of the spheres does not matter.
    ShadowCone swapped = shadowCone(Vec3d(10, 0, 0), 1, Vec3d(0, 0, 0), 2);
    EXPECT_NEAR((swapped.apex - cone.apex).length(), 0, 1e-12);
}

TEST(IsInShadowCone, Cases) {
    struct Case {
        const char* name;
        Vec3d light;
        double lightRadius;
        Vec3d occluder;
        double occluderRadius;
        Vec3d target;
        double targetRadius;
        bool shadowed;
    };
    // Sun-like light of radius 2 at the origin, occluder of radius 1 at x = 10: umbra ends at x = 20.
    const Case cases[] = {
        {"umbra on the axis", {0, 0, 0}, 2, {10, 0, 0}, 1, {15, 0, 0}, 0.1, true},
        {"beyond the apex", {0, 0, 0}, 2, {10, 0, 0}, 1, {25, 0, 0}, 0.1, false},
        {"target holds the apex", {0, 0, 0}, 2, {10, 0, 0}, 1, {20.5, 0, 0}, 1, true},
        {"beside the umbra", {0, 0, 0}, 2, {10, 0, 0}, 1, {15, 3, 0}, 0.1, false},
        {"between light and occluder", {0, 0, 0}, 2, {10, 0, 0}, 1, {5, 0, 0}, 0.1, false},
        {"diverging shadow behind", {0, 0, 0}, 1, {10, 0, 0}, 2, {20, 0.5, 0}, 0.1, true},
        {"diverging shadow, off to the side", {0, 0, 0}, 1, {10, 0, 0}, 2, {20, 8, 0}, 0.1, false},
        {"diverging shadow, in front", {0, 0, 0}, 1, {10, 0, 0}, 2, {5, 0, 0}, 0.1, false},
        {"cylinder just behind", {0, 0, 0}, 1, {10, 0, 0}, 1, {10.5, 1.05, 0}, 0.1, true},
        {"cylinder beside the light", {0, 0, 0}, 1, {10, 0, 0}, 1, {-0.5, 0.5, 0}, 0.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            isInShadowCone(c.light, c.lightRadius, c.occluder, c.occluderRadius, c.target, c.targetRadius),
            c.shadowed)
            << c.name;
}

TEST(SegmentIntersectsSphere, Cases) {
    const Vec3d p0(0, 0, 0), p1(10, 0, 0);
    EXPECT_TRUE(segmentIntersectsSphere(p0, Vec3d(5, 0.5, 0), 1, p1));
    EXPECT_FALSE(segmentIntersectsSphere(p0, Vec3d(5, 2, 0), 1, p1));
    EXPECT_FALSE(segmentIntersectsSphere(p0, Vec3d(20, 0, 0), 1, p1)); // beyond p1
    // Behind p0, opposite to p1, but within the segment's length: counted (no sign test).
    EXPECT_TRUE(segmentIntersectsSphere(p0, Vec3d(-5, 0, 0), 1, p1));
}

} // namespace
} // namespace orvella
