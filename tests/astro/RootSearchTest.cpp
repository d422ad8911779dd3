#include <cmath>

#include <gtest/gtest.h>

#include "astro/RootSearch.h"

using namespace orvella;

namespace {
constexpr double kOneSecond = 1.0 / 86400;
}

// Searches run on Julian dates near 2.46 million: the tolerance asked for (a tenth of a second) must
// hold there, for a smooth minimum, a sharp one (the separation of two discs passing nearly centrally)
// and a root.
TEST(RootSearch, ConvergesToTheToleranceOnJulianDates) {
    const double tolerance = kOneSecond / 10;
    for (double centre : {2460409.2619786, 2461988.0123456, 10.4}) {
        SCOPED_TRACE(centre);
        for (double offset : {-0.0031, 0.0, 0.00123, 0.0052}) {
            const double x0 = centre + offset;
            auto smooth = [&](double x) { return 1 + (x - x0) * (x - x0); };
            auto sharp = [&](double x) { return std::hypot(1e-6, x - x0); };
            EXPECT_NEAR(bracketedMinimum(smooth, centre - 0.007, centre + 0.007, tolerance).x, x0, tolerance);
            EXPECT_NEAR(bracketedMinimum(sharp, centre - 0.007, centre + 0.007, tolerance).x, x0, tolerance);
            auto line = [&](double x) { return 3 * (x - x0); };
            const double a = centre - 0.007, b = centre + 0.007;
            EXPECT_NEAR(bracketedRoot(line, a, b, line(a), line(b), tolerance), x0, tolerance);
        }
    }
}
