#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "astro/FullMoonNames.h"
#include "foundation/Csv.h"
#include "foundation/Time.h"
#include "platform/Translate.h"

using namespace orvella;

namespace {
// A date at a UTC calendar day and hour.
Date utc(int year, int month, int day, double hour) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    int a = year / 100, b = 2 - a + a / 4;
    double jd = int(365.25 * (year + 4716)) + int(30.6001 * (month + 1)) + day + b - 1524.5 + hour / 24;
    return dateFromJulianDate(jd);
}
} // namespace

TEST(FullMoonNames, BuiltInTableNamesByMonthAndBlueMoon) {
    test::TempHome home;
    const FullMoonNames& names = fullMoonNames();
    ASSERT_EQ(names.names().size(), 12u);
    // 2023: full moons on August 1 and August 31 (a Blue Moon).
    EXPECT_EQ(names.nameForDate(utc(2023, 8, 1, 18.5), "en")->name, "Sturgeon Moon");
    EXPECT_EQ(names.nameForDate(utc(2023, 8, 31, 1.6), "en-GB")->name, "Blue Moon");
    EXPECT_EQ(names.nameForDate(utc(2023, 8, 31, 1.6), "en")->month, 0);
    // 2018: full moons on January 31 and March 2; February had none.
    EXPECT_EQ(names.nameForDate(utc(2018, 3, 2, 0.9), "en")->name, "Worm Moon");
    EXPECT_FALSE(names.nameForDate(utc(2023, 8, 31, 1.6), "de"));
    EXPECT_FALSE(names.nameForDate(utc(2023, 8, 1, 18.5), "fr-FR"));
    // The interface language decides.
    Translate::setTranslateLanguage("de");
    EXPECT_FALSE(names.nameForDate(utc(2023, 8, 1, 18.5)));
    Translate::setTranslateLanguage("en");
    EXPECT_EQ(names.nameForDate(utc(2023, 8, 1, 18.5))->name, "Sturgeon Moon");
}

TEST(FullMoonNames, RowsByPositionAndTimeZone) {
    test::TempDir dir;
    auto path = dir.path() / "names.csv";
    std::ofstream(path)
        << "name,extra,month\n\"March, third row\",x,3\nFirst,y,1\nlacking month\nSecond,z,zz\n";
    FullMoonNames names(path, "Asia/Tokyo");
    ASSERT_EQ(names.names().size(), 3u);
    EXPECT_EQ(names.names()[0], (FullMoonNames::FullMoonName{3, "March, third row"}));
    EXPECT_EQ(names.names()[2].month, 0);
    // 23:30 UTC on 31 January is 1 February in Tokyo: the second row serves.
    EXPECT_EQ(names.nameForDate(utc(2024, 1, 31, 23.5), "en")->name, "First");
    // No row for the month: no name.
    EXPECT_FALSE(names.nameForDate(utc(2024, 6, 15, 0), "en"));
    EXPECT_TRUE(FullMoonNames(dir.path() / "missing.csv").names().empty());
}

TEST(Csv, QuotingAndRaggedRows) {
    auto t = parseCsv("a,b\r\n\"x \"\"q\"\", y\",2\n3\n");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows.size(), 2u);
    EXPECT_EQ(t->rows[0].at("a"), "x \"q\", y");
    EXPECT_EQ(t->rows[1].count("b"), 0u);
    EXPECT_FALSE(parseCsv("a\n\"open"));
}
