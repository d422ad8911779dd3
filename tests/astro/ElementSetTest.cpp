#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "astro/ElementSet.h"
#include "astro/Sgp4Propagator.h"

using namespace orvella;

namespace {

// Vanguard 1, the first case of the verification set.
const std::string kLine1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string kLine2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kRevPerDay = 229.1831180523293; // rev/day per rad/min

std::string withColumns(std::string line, int firstColumn, const std::string& text) {
    line.replace(std::size_t(firstColumn - 1), text.size(), text);
    return line;
}

} // namespace

TEST(ElementSet, ReadsEveryFieldInModelUnits) {
    const elsetrec rec = twoLineElementsToSatrec(kLine1, kLine2, ' ', kGravityWgs72);
    EXPECT_EQ(rec.satnum, 5);
    EXPECT_EQ(rec.epochyr, 0);
    EXPECT_DOUBLE_EQ(rec.epochdays, 179.78495062);
    // 2000 June 27, 18:50:19.7336 UTC.
    EXPECT_NEAR(rec.jdsatepoch, 2451723.28495062, 1e-8);
    EXPECT_DOUBLE_EQ(rec.ndot, 0.00000023 / (kRevPerDay * 1440.0));
    EXPECT_EQ(rec.nddot, 0.0);
    EXPECT_DOUBLE_EQ(rec.bstar, 0.28098e-4);
    EXPECT_DOUBLE_EQ(rec.inclo, 34.2682 * kDeg);
    EXPECT_DOUBLE_EQ(rec.ecco, 0.1859667);
    EXPECT_EQ(rec.method, 'n');
    EXPECT_EQ(rec.init, 'n');
    EXPECT_EQ(rec.error, 0);

    // The semi-major axis follows the element set's own mean motion; `no` is the Brouwer value.
    Sgp4GravityConstants wgs72;
    ASSERT_TRUE(sgp4GravityConstants(kGravityWgs72, wgs72));
    const double kozai = 10.82419157 / kRevPerDay;
    EXPECT_DOUBLE_EQ(rec.a, std::pow(kozai * wgs72.tumin, -2.0 / 3.0));
    EXPECT_DOUBLE_EQ(rec.altp, rec.a * (1.0 - rec.ecco) - 1.0);
    EXPECT_DOUBLE_EQ(rec.alta, rec.a * (1.0 + rec.ecco) - 1.0);
    EXPECT_LT(rec.no, kozai);
    EXPECT_NEAR(rec.no, kozai, 1e-3 * kozai);
}

TEST(ElementSet, PackedExponentsKeepTheirSigns) {
    // SL-6 R/B and Molniya 1-83 of the verification set.
    const elsetrec sl6 = twoLineElementsToSatrec(
        "1 16925U 86065D   06151.67415771  .02550794 -30915-6  18784-3 0  4486",
        "2 16925  62.0906 295.0239 5596327 245.1593  47.9690  4.88511875148616", ' ', kGravityWgs72);
    EXPECT_DOUBLE_EQ(sl6.nddot, -0.30915e-6 / (kRevPerDay * 1440.0 * 1440.0));
    EXPECT_DOUBLE_EQ(sl6.bstar, 0.18784e-3);
    const elsetrec molniya = twoLineElementsToSatrec(
        "1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
        "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880", ' ', kGravityWgs72);
    EXPECT_DOUBLE_EQ(molniya.bstar, -0.13525e-3);
    EXPECT_DOUBLE_EQ(molniya.ndot, -0.00001273 / (kRevPerDay * 1440.0));
    EXPECT_EQ(molniya.method, 'd');
    EXPECT_EQ(molniya.irez, 2);
}

TEST(ElementSet, TwoDigitYearsCover1957To2056) {
    const elsetrec in2056 =
        twoLineElementsToSatrec(withColumns(kLine1, 19, "56001.00000000"), kLine2, ' ', kGravityWgs72);
    EXPECT_DOUBLE_EQ(in2056.jdsatepoch, 2471998.5); // 2056 January 1, 0h
    const elsetrec in1957 =
        twoLineElementsToSatrec(withColumns(kLine1, 19, "57001.00000000"), kLine2, ' ', kGravityWgs72);
    EXPECT_DOUBLE_EQ(in1957.jdsatepoch, 2435839.5); // 1957 January 1, 0h
    EXPECT_EQ(in1957.epochyr, 57);
}

TEST(ElementSet, MeanMotionFieldIsElevenColumns) {
    // Column 53 holds the tens digit of 16.05 revolutions per day, not a blank.
    const elsetrec rec = twoLineElementsToSatrec(
        "1 88888U          80275.98708465  .00073094  13844-3  66816-4 0    87",
        "2 88888  72.8435 115.9689 0086731  52.6988 110.5714 16.05824518  1058", ' ', kGravityWgs72);
    Sgp4GravityConstants wgs72;
    sgp4GravityConstants(kGravityWgs72, wgs72);
    EXPECT_DOUBLE_EQ(rec.a, std::pow(16.05824518 / kRevPerDay * wgs72.tumin, -2.0 / 3.0));
}

TEST(ElementSet, AcceptsLineEndsAndAMissingChecksum) {
    const elsetrec rec =
        twoLineElementsToSatrec(kLine1 + "\r\n", kLine2.substr(0, 68) + "  \n", ' ', kGravityWgs72);
    EXPECT_EQ(rec.satnum, 5);
    EXPECT_DOUBLE_EQ(rec.ecco, 0.1859667);
}

TEST(ElementSet, RunTypesSetTheirTimes) {
    ElementSetRunTimes times;
    twoLineElementsToSatrec(kLine1, kLine2 + "     0.00      4320.0        360.00", 'v', kGravityWgs72,
                            &times);
    EXPECT_EQ(times.startmfe, 0.0);
    EXPECT_EQ(times.stopmfe, 4320.0);
    EXPECT_EQ(times.deltamin, 360.0);
    twoLineElementsToSatrec(kLine1, kLine2, 'c', kGravityWgs72, &times);
    EXPECT_EQ(times.startmfe, -1440.0);
    EXPECT_EQ(times.stopmfe, 1440.0);
    EXPECT_EQ(times.deltamin, 10.0);
}

TEST(ElementSet, BadLinesGiveAClearErrorInsteadOfAnOrbit) {
    struct Bad {
        std::string line1, line2, message;
    };
    const Bad cases[] = {
        {"", kLine2, "element set line 1: too short: 0 characters, need at least 68"},
        {kLine1.substr(0, 60), kLine2, "element set line 1: too short: 60 characters, need at least 68"},
        {kLine1, kLine2 + " 12", "element set line 2: too long: 72 characters, at most 69"},
        {kLine2, kLine1, "element set line 1: column 1 must hold the line number 1, found \"2\""},
        {kLine1, withColumns(kLine2, 9, " 34.2x82"),
         "element set line 2: columns 9-16 (inclination) are not a number: \" 34.2x82\""},
        {kLine1, withColumns(kLine2, 27, "18596-7"),
         "element set line 2: columns 27-33 (eccentricity) are not a number: \"18596-7\""},
        {withColumns(kLine1, 55, "28O98-4"), kLine2,
         "element set line 1: columns 54-61 (drag term) are not a number: \" 28O98-4\""},
        {withColumns(kLine1, 21, "179.7849.062"), kLine2,
         "element set line 1: columns 21-32 (epoch day) are not a number: \"179.7849.062\""},
        {withColumns(kLine1, 3, "0 005"), kLine2,
         "element set line 1: columns 3-7 (catalogue number) are not a number: \"0 005\""},
        {kLine1, withColumns(kLine2, 53, "           "),
         "element set line 2: columns 53-63 (mean motion) are not a number: \"           \""},
        {kLine1, withColumns(kLine2, 53, " 0.00000000"),
         "element set line 2: the mean motion must be positive"},
        {kLine1, kLine2,
         "element set line 2: a verification run needs start, stop and step minutes after column 69"},
    };
    for (const Bad& bad : cases) {
        const char typerun = bad.message.find("verification") != std::string::npos ? 'v' : ' ';
        try {
            twoLineElementsToSatrec(bad.line1, bad.line2, typerun, kGravityWgs84);
            ADD_FAILURE() << "accepted: " << bad.message;
        } catch (const ElementSetError& e) {
            EXPECT_EQ(std::string(e.what()), bad.message);
        }
    }
}

TEST(ElementSet, CalendarHelpers) {
    // Every fourth year has 29 February, 2100 included.
    const MonthDayTime leap = dayOfYearToMonthDayTime(2004, 60.75);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.hour, 18);
    EXPECT_EQ(leap.minute, 0);
    EXPECT_NEAR(leap.second, 0.0, 1e-6);
    const MonthDayTime common = dayOfYearToMonthDayTime(2006, 60.0);
    EXPECT_EQ(common.month, 3);
    EXPECT_EQ(common.day, 1);
    EXPECT_EQ(dayOfYearToMonthDayTime(2100, 60.0).day, 29);
    const MonthDayTime last = dayOfYearToMonthDayTime(2006, 365.5);
    EXPECT_EQ(last.month, 12);
    EXPECT_EQ(last.day, 31);
    EXPECT_EQ(last.hour, 12);

    EXPECT_DOUBLE_EQ(julianDayFromCalendar(2000, 1, 1, 12, 0, 0.0), 2451545.0);
    // Sputnik 1's launch, 1957 October 4, 19:28:34 UTC.
    EXPECT_NEAR(julianDayFromCalendar(1957, 10, 4, 19, 28, 34.0), 2436116.3115, 1e-4);
}

TEST(ElementSet, UnknownGravityOptionLeavesConstantsAlone) {
    Sgp4GravityConstants c;
    c.mu = 42.0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sgp4GravityConstants(7, c));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown gravity option (7)\n");
    EXPECT_EQ(c.mu, 42.0);

    Sgp4GravityConstants wgs84;
    ASSERT_TRUE(sgp4GravityConstants(kGravityWgs84, wgs84));
    EXPECT_EQ(wgs84.radiusearthkm, 6378.137);
    EXPECT_NEAR(wgs84.xke, 60.0 / std::sqrt(6378.137 * 6378.137 * 6378.137 / 398600.5), 1e-15);
    EXPECT_DOUBLE_EQ(wgs84.tumin, 1.0 / wgs84.xke);
    Sgp4GravityConstants old;
    ASSERT_TRUE(sgp4GravityConstants(kGravityWgs72Old, old));
    EXPECT_EQ(old.xke, 0.0743669161);
}
