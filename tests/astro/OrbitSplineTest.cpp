#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "astro/OrbitCodable.h"
#include "astro/OrbitKepler.h"
#include "astro/OrbitSpline.h"

namespace orvella {
namespace {

// A curved path that counts its evaluations.
class CountingOrbit : public Orbit {
public:
    explicit CountingOrbit(std::optional<double> period) : period_(period) {}
    Vec3d positionAtTime(double t) const override {
        ++calls;
        return Vec3d(std::cos(t), std::sin(t), 0.1 * t * t);
    }
    std::optional<double> orbitalPeriod() const override { return period_; }
    double eccentricity() const override { return 0.25; }
    mutable std::atomic<int> calls{0};

private:
    std::optional<double> period_;
};

TEST(OrbitSpline, FirstEvaluationAnchorsOnTheGrid) {
    auto precise = std::make_shared<CountingOrbit>(90.0); // 0.25-day segments
    OrbitSpline spline(precise);
    EXPECT_EQ(spline.timeIncrement(), 0.25);
    EXPECT_TRUE(std::isnan(spline.t0()));
    EXPECT_EQ(spline.splinePoints()[1], Vec3d(0, 0, 0));

    spline.positionAtTime(10.1);
    EXPECT_EQ(spline.t0(), 10.0);
    EXPECT_EQ(precise->calls, 3);
    // The middle of the segment is the precise position there; its start is P0.
    EXPECT_NEAR((spline.positionAtTime(10.125) - precise->positionAtTime(10.125)).length(), 0, 1e-14);
    EXPECT_EQ(spline.positionAtTime(10.0), spline.splinePoints()[0]);
    EXPECT_EQ(spline.splinePoints()[0], precise->positionAtTime(10.0));
    EXPECT_EQ(spline.splinePoints()[2], precise->positionAtTime(10.25));
}

TEST(OrbitSpline, StaysInsideItsSegmentAndReanchorsOutside) {
    auto precise = std::make_shared<CountingOrbit>(90.0);
    OrbitSpline spline(precise);
    spline.positionAtTime(5.1);
    int after = precise->calls;
    spline.positionAtTime(5.2);
    spline.velocityAtTime(5.05);
    EXPECT_EQ(precise->calls, after);
    // Decreasing times re-anchor whenever they drop to or below t0.
    spline.positionAtTime(5.0);
    EXPECT_EQ(precise->calls, after + 3);
    spline.positionAtTime(4.9);
    EXPECT_EQ(spline.t0(), 4.75);
    EXPECT_EQ(precise->calls, after + 6);
}

TEST(OrbitSpline, ContinuousAcrossAnchorsAndCloseToThePreciseOrbit) {
    auto precise = std::make_shared<CountingOrbit>(90.0);
    OrbitSpline spline(precise);
    Vec3d endOfOne = spline.positionAtTime(7.25 - 1e-12);
    Vec3d startOfNext = spline.positionAtTime(7.25);
    EXPECT_NEAR((endOfOne - startOfNext).length(), 0, 1e-10);
    for (double t = 3.0; t < 4.0; t += 0.0371)
        EXPECT_NEAR((spline.positionAtTime(t) - precise->positionAtTime(t)).length(), 0, 3e-4) << t;
    // The velocity is the derivative of the segment: compare with a difference quotient.
    double t = 3.6;
    Vec3d numeric = (spline.positionAtTime(t + 1e-6) - spline.positionAtTime(t - 1e-6)) / 2e-6;
    EXPECT_NEAR((spline.velocityAtTime(t) - numeric).length(), 0, 1e-6);
    EXPECT_NEAR((spline.velocityAtTime(t) - Vec3d(-std::sin(t), std::cos(t), 0.2 * t)).length(), 0, 1e-2);
}

TEST(OrbitSpline, IncrementsAndForwarding) {
    OrbitCodable parabola;
    parabola.eccentricity = 1.0;
    parabola.periapsisDistance = 1.0;
    parabola.periapsisEpoch = 2450000.0;
    auto kepler = std::make_shared<OrbitKepler>(parabola);
    OrbitSpline spline(kepler);
    EXPECT_EQ(spline.timeIncrement(), 1.0); // no period
    EXPECT_EQ(&spline.precise(), kepler.get());
    EXPECT_EQ(spline.eccentricity(), 1.0);
    EXPECT_EQ(spline.epoch(), 2450000.0);
    EXPECT_EQ(spline.periapsisTime(), 2450000.0);
    EXPECT_EQ(spline.periapsisDistance(), 1.0);
    EXPECT_EQ(spline.meanMotion(), kepler->meanMotion());
    EXPECT_EQ(spline.orbitalPeriod(), std::nullopt);
    EXPECT_EQ(spline.inclination(), 0.0); // base behaviour

    EXPECT_DOUBLE_EQ(OrbitSpline::objectTimeIncrement(std::nullopt), 0.001736111111111111 * 1.6);
    EXPECT_DOUBLE_EQ(OrbitSpline::objectTimeIncrement(0.1), 0.001736111111111111);
    EXPECT_DOUBLE_EQ(OrbitSpline::objectTimeIncrement(3.6), 0.01);
    EXPECT_DOUBLE_EQ(OrbitSpline::objectTimeIncrement(365.25), 0.041666666666666664);

    auto forObject = OrbitSpline::forMovingObject(std::make_shared<CountingOrbit>(3.6));
    ASSERT_TRUE(forObject);
    EXPECT_DOUBLE_EQ(forObject->timeIncrement(), 0.01);
    EXPECT_EQ(OrbitSpline::forMovingObject(nullptr), nullptr);
}

TEST(OrbitSpline, ThreadsSeeTheSameSegments) {
    auto precise = std::make_shared<CountingOrbit>(36.0); // 0.1-day segments
    OrbitSpline reference(precise);
    std::vector<double> times;
    for (int i = 0; i < 400; ++i)
        times.push_back(100 + 0.0173 * i);
    std::vector<Vec3d> expected;
    for (double t : times)
        expected.push_back(reference.positionAtTime(t));

    OrbitSpline shared(precise);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            for (int pass = 0; pass < 5; ++pass)
                for (std::size_t i = (k * 37) % times.size(), n = 0; n < times.size();
                     ++n, i = (i + 7 + k) % times.size())
                    if ((shared.positionAtTime(times[i]) - expected[i]).length() > 1e-12) ++mismatches;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace orvella
