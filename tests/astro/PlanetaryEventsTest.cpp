#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "astro/PlanetaryEventCoefficients.h"
#include "foundation/DecodingError.h"
#include "foundation/Time.h"

using namespace orvella;
using Coefficients = PlanetaryEventCoefficients::Coefficients;

namespace {
// The single event of a set within a month either side of a published instant (TT).
double eventNear(const Coefficients& c, double jde) {
    auto times = c.eventTimes(jde - 30, 60);
    EXPECT_EQ(times.size(), 1u);
    return times.empty() ? 0 : utToTT(times[0]);
}

Coefficients plain(double A, double B) {
    Coefficients c;
    c.A = A;
    c.B = B;
    return c;
}
} // namespace

// Meeus, Astronomical Algorithms, Examples 36.a, 36.b and 36.c.
TEST(PlanetaryEvents, MeeusExamples) {
    const auto& pec = planetaryEventCoefficients();
    EXPECT_NEAR(eventNear(*pec.mercury.inferiorConjunction, 2449297.645), 2449297.645, 0.002);
    EXPECT_NEAR(eventNear(*pec.saturn.conjunction, 2497437.903), 2497437.903, 0.002);
    EXPECT_NEAR(eventNear(*pec.mercury.greatestWesternElongation, 2449314.14), 2449314.14, 0.005);
}

TEST(PlanetaryEvents, OppositionsOfTheComingYearsAreYearlyForOuterPlanets) {
    const auto& pec = planetaryEventCoefficients();
    double start = 2461041.5; // 2026 January 1
    for (const auto* planet : {&pec.jupiter, &pec.saturn, &pec.uranus, &pec.neptune}) {
        auto times = planet->opposition->eventTimes(start, 364);
        EXPECT_LE(times.size(), 1u);
    }
    // Mars: 2027 February 19 (opposition), not in 2026.
    EXPECT_TRUE(pec.mars.opposition->eventTimes(start, 364).empty());
    auto mars = pec.mars.opposition->eventTimes(start + 364, 100);
    ASSERT_EQ(mars.size(), 1u);
    EXPECT_NEAR(mars[0], 2461455.5, 2.0);
}

TEST(PlanetaryEvents, WindowBounds) {
    Coefficients c = plain(2451545.0, 100.0);
    double first = ttToUT(2451545.0); // event k = 0 in UT
    double second = ttToUT(2451645.0);
    // An event equal to the start is left out, one equal to the end is returned.
    auto times = c.eventTimes(first, second - first);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0], second);
    // At most ten events, however long the window.
    EXPECT_EQ(c.eventTimes(first - 1, 5000).size(), 10u);
    EXPECT_TRUE(c.eventTimes(first + 1, 0).empty());
    EXPECT_TRUE(c.eventTimes(first + 1, 50).empty());
}

// Input that would walk the lunation count forever (an infinite start, a period of 0) or that is no
// date at all is refused with a message; a huge but finite start ends after its few steps.
TEST(PlanetaryEvents, EdgeInputIsRefused) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const Coefficients c = plain(2451545.0, 100.0);
    for (double start : {inf, -inf, nan}) {
        try {
            c.eventTimes(start, 100);
            ADD_FAILURE() << start;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Planetary event search: the start date is not a finite Julian date");
        }
    }
    for (double length : {inf, nan}) {
        try {
            c.eventTimes(2451545.0, length);
            ADD_FAILURE() << length;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(),
                         "Planetary event search: the window length is not a finite number of days");
        }
    }
    for (double B : {0.0, -0.0, nan, inf}) {
        try {
            plain(2451545.0, B).eventTimes(2451545.0, 100);
            ADD_FAILURE() << B;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(
                e.what(),
                "Planetary event search: the coefficient row needs a finite A and a finite, non-zero "
                "period B");
        }
    }
    EXPECT_LE(c.eventTimes(1e300, 1e300).size(), 10u);
}

TEST(PlanetaryEvents, EventJustAfterTheStartIsFound) {
    // The mean event lies before the start, but its correction moves it two days later.
    Coefficients c = plain(2451545.0, 100.0);
    c.M0 = 90;
    c.periodic.sinkM = {{3.0}};
    auto times = c.eventTimes(2451546.0, 10);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(utToTT(times[0]), 2451548.0, 1e-6);
}

TEST(PlanetaryEvents, PeriodicCorrection) {
    Coefficients::Periodic p;
    EXPECT_EQ(p.periodicCorrection(100, 0.3, 1.0), 100);
    p.sinkM = {{1}};
    EXPECT_EQ(p.periodicCorrection(100, 0, 90 * 0.017453292519943295), 101);
    p.sinkM.clear();
    p.coskM = {{1}};
    EXPECT_NEAR(p.periodicCorrection(100, 0, 90 * 0.017453292519943295), 100, 1e-14);
    p.coskM.clear();
    p.sinabc = std::vector<std::vector<double>>{{2.0}}; // without "abc" it is ignored
    EXPECT_EQ(p.periodicCorrection(100, 0, 0), 100);
    p.abc = std::vector<std::vector<double>>{{0.5, 1.0}};
    p.cosabc = std::vector<std::vector<double>>{{1.0, 2.0}};
    double T = 0.1;
    EXPECT_NEAR(p.periodicCorrection(100, T, 0), 100 + 2 * std::sin(0.6) + (1 + 0.2) * std::cos(0.6), 1e-12);
    EXPECT_EQ(evaluatePolynomial({1, 2, 3}, 2), 17);
}

TEST(PlanetaryEventCoefficients, Decoding) {
    auto set = nlohmann::json{{"A", 1},
                              {"B", 2},
                              {"M0", 3},
                              {"M1", 4},
                              {"periodic",
                               {{"secular", nlohmann::json::array()},
                                {"sinkM", nlohmann::json::array()},
                                {"coskM", nlohmann::json::array()}}}};
    nlohmann::json outer = {{"opposition", set}};
    nlohmann::json file = {
        {"mercury", {{"greatestEasternElongation", set}, {"greatestWesternElongation", set}}},
        {"venus", nlohmann::json::object()},
        {"mars", outer},
        {"jupiter", outer},
        {"saturn", outer},
        {"uranus", outer},
        {"neptune", outer}};
    auto c = PlanetaryEventCoefficients::fromJson(file);
    EXPECT_FALSE(c.mercury.inferiorConjunction);
    EXPECT_TRUE(c.mercury.greatestEasternElongation);
    EXPECT_EQ(PlanetaryEventCoefficients::fromJson(c.toJson()).toJson(), c.toJson());

    auto noNeptune = file;
    noNeptune.erase("neptune");
    EXPECT_THROW(PlanetaryEventCoefficients::fromJson(noNeptune), DecodingError);
    noNeptune["neptune"] = nullptr;
    EXPECT_THROW(PlanetaryEventCoefficients::fromJson(noNeptune), DecodingError);
    auto noPeriodic = file;
    noPeriodic["mars"]["opposition"].erase("periodic");
    EXPECT_THROW(PlanetaryEventCoefficients::fromJson(noPeriodic), DecodingError);
    auto wrongType = file;
    wrongType["mars"]["opposition"]["A"] = "1";
    EXPECT_THROW(PlanetaryEventCoefficients::fromJson(wrongType), DecodingError);
}
