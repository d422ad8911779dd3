#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "ScopedTimeZone.h"
#include "foundation/Calendar.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {
// Julian date of a calendar date at 0h (Meeus, chapter 7), Gregorian or (julian) proleptic Julian.
double jdOf(int year, int month, double day, bool julian = false) {
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    int a = int(std::floor(year / 100.0));
    int b = julian ? 0 : 2 - a + int(std::floor(a / 4.0));
    return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}
} // namespace

TEST(JulianDate, ReferenceDate) {
    EXPECT_EQ(dateFromJulianDate(2451910.5).secondsSinceReferenceDate, 0);
    EXPECT_EQ(julianDate(Date{0}), 2451910.5);
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(2451910.5), "2001-01-01T00:00:00.000Z");
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(kNoDate), "-");
    // Meeus Example 7.a: 1957 October 4.81 is JD 2436116.31.
    EXPECT_EQ(isoFormatter()->stringFromJulianDate(2436116.31), "1957-10-04T19:26:24.000Z");
}

TEST(JulianDate, HttpDates) {
    const DateFormatter& f = httpDateFormatter();
    EXPECT_EQ(f.string(Date{0}), "Mon, 01 Jan 2001 00:00:00 GMT");
    auto d = f.parse("Sun, 06 Nov 1994 08:49:37 GMT");
    ASSERT_TRUE(d);
    EXPECT_EQ(isoFormatter()->string(*d), "1994-11-06T08:49:37.000Z");
    EXPECT_FALSE(f.parse("yesterday"));
}

TEST(DeltaT, PublishedValues) {
    double at2000 = (utToTT(jdOf(2000, 1, 1.5)) - jdOf(2000, 1, 1.5)) * 86400;
    EXPECT_NEAR(at2000, 63.8, 0.2);
    double at2020 = (utToTT(jdOf(2020, 1, 1.0)) - jdOf(2020, 1, 1.0)) * 86400;
    EXPECT_NEAR(at2020, 69.4, 0.3);
    // The Almanac table: 1900 about -2.7 s, 1800 about 13.7 s.
    EXPECT_NEAR(deltaTSeconds(jdOf(1900, 1, 1)), -2.7, 0.5);
    EXPECT_NEAR(deltaTSeconds(jdOf(1800, 1, 1)), 13.7, 0.6);
}

// Delta-T through the built-in table from 3000 BC to AD 3000 against the published values it is made of:
// the expressions of Espenak and Meeus (2006) before 1620 and after 2100 (in comments, the values that
// Morrison and Stephenson (2004) tabulate and the expressions fit), the Astronomical Almanac's table and IERS
// observations between. Each tolerance is the table's monthly step there: half a month of the change.
TEST(DeltaT, PublishedValuesAcrossTheDrawnSpan) {
    struct Case {
        int year;
        double seconds, tolerance;
    };
    const Case julianCalendar[] = {
        {-2999, 74292.84, 1.5}, // -20 + 32 u^2, u = (year - 1820) / 100
        {-2000, 46675.68, 1.1}, //
        {-1000, 25427.68, 0.8}, // 25400
        {-500, 17203.66, 0.8},  // 17190, raised to meet the parabola
        {-200, 12792.16, 0.6},  // 12790
        {0, 10583.60, 0.5},     // 10580
        {500, 5710.04, 0.45},   // 5710
        {1000, 1574.20, 0.3},   // 1570
        {1200, 736.44, 0.2},    // 740
        {1500, 198.32, 0.1},    // 200
    };
    for (const Case& c : julianCalendar)
        EXPECT_NEAR(deltaTSeconds(jdOf(c.year, 1, 1, true)), c.seconds, c.tolerance) << c.year;
    const Case gregorianCalendar[] = {
        {1620, 124.0, 0.2},    // the Almanac's table
        {1700, 9.0, 0.1},      //
        {1800, 13.7, 0.1},     //
        {1900, -2.72, 0.1},    //
        {1950, 29.15, 0.1},    //
        {2000, 63.83, 0.1},    // IERS
        {2020, 69.36, 0.1},    //
        {2100, 202.74, 0.1},   // -20 + 32 u^2 - 0.5628 (2150 - year)
        {2150, 328.48, 0.15},  // -20 + 32 u^2 from here on
        {2500, 1459.68, 0.3},  //
        {3000, 4435.68, 0.35}, //
    };
    for (const Case& c : gregorianCalendar)
        EXPECT_NEAR(deltaTSeconds(jdOf(c.year, 1, 1)), c.seconds, c.tolerance) << c.year;
    // The first and the last day drawn.
    EXPECT_NEAR(deltaTSeconds(kLatestJulianDate - 0.5), 4435.67, 0.35);
    EXPECT_NEAR(utToTT(kEarliestJulianDate) - kEarliestJulianDate, 74292.84 / 86400, 1.5 / 86400);
}

TEST(DeltaT, TableSpansTheDrawnDatesMonthlyWithoutSteps) {
    loadDeltaTTable();
    DeltaTTable t = deltaTTableCopy();
    EXPECT_LE(t.interval, 31.0);
    EXPECT_LE(t.startDate, kEarliestJulianDate);
    EXPECT_GE(t.startDate + t.interval * double(t.deltaT.size()), kLatestJulianDate);
    // Between the tabulated years (1620-2100) neighbouring months differ by less than a second. Outside them
    // the month-to-month change itself changes by less than 0.2 s: the expressions meet one another and the
    // table without a step (the largest bend, 0.14 s, is where the expressions' slopes differ at -500).
    auto tabulated = [&](std::size_t i) {
        const double jd = t.startDate + (double(i) + 0.5) * t.interval;
        return jd >= jdOf(1620, 1, 1) && jd <= jdOf(2100, 1, 1);
    };
    for (std::size_t i = 1; i + 1 < t.deltaT.size(); ++i) {
        const double jd = t.startDate + double(i) * t.interval;
        if (tabulated(i - 1) || tabulated(i) || tabulated(i + 1)) {
            ASSERT_LT(std::fabs(t.deltaT[i] - t.deltaT[i - 1]), 1.0) << jd;
        } else {
            ASSERT_LT(std::fabs(t.deltaT[i + 1] - 2 * t.deltaT[i] + t.deltaT[i - 1]), 0.2) << jd;
        }
    }
}

TEST(DeltaT, RoundTripAndNonFinite) {
    for (double jd : {2305447.5, 2451545.0, 2460000.25, 2488069.5})
        EXPECT_NEAR(ttToUT(utToTT(jd)), jd, 1e-9);
    EXPECT_EQ(utToTT(std::numeric_limits<double>::infinity()), 2451545);
    EXPECT_EQ(ttToUT(std::nan("")), 2451545);
}

TEST(DeltaT, StepFunctionLookup) {
    DeltaTTable saved = deltaTTableCopy();
    setDeltaTTable({1000.0, 10.0, {86400.0, 2 * 86400.0, 3 * 86400.0}});
    EXPECT_EQ(utToTT(1009.9), 1010.9); // 0.99 interval in: entry 0
    EXPECT_EQ(utToTT(1010.0), 1012.0); // 1.0 interval in: entry 1
    EXPECT_EQ(utToTT(900.0), 901.0);   // before the table: entry 0
    EXPECT_EQ(utToTT(1e7), 1e7 + 3.0); // long after: the last entry
    EXPECT_EQ(ttToUT(1025.0), 1022.0);
    setDeltaTTable(saved);
}

TEST(DeltaT, TtToUtLoadsTheTable) {
    setDeltaTTable({});
    EXPECT_NEAR((2451545.0 - ttToUT(2451545.0)) * 86400, 63.8, 0.2);
}

TEST(Calendar, StartOfDayAndNextDay) {
    // TZ=UTC in the test environment.
    Date d = dateFromJulianDate(jdOf(2024, 12, 31.7));
    EXPECT_EQ(julianDate(startOfDay(d)), jdOf(2024, 12, 31));
    EXPECT_EQ(julianDate(startOfNextDay(d)), jdOf(2025, 1, 1));
    Date feb = dateFromJulianDate(jdOf(2024, 2, 29.2));
    EXPECT_EQ(julianDate(startOfNextDay(feb)), jdOf(2024, 3, 1));
}

// One rule for a time on every screen: each field is cut, never rounded, as a clock reads. A moment
// written to the minute keeps the minute it shows when written with seconds (05:42:50 reads 05:42 and
// 05:42:50, never 05:43 beside 05:42:50), and a time never moves its date to the next day.
TEST(DateFormatter, TimesAreCutToTheFieldsShown) {
    const double day = 2461100.5; // 2026-03-01 00:00 UTC
    auto at = [&](int h, int m, double s) {
        return dateFromJulianDate(day + (h * 3600 + m * 60 + s) / 86400);
    };
    auto minutes = DateFormatter::withPattern("HH:mm", "en_US", "UTC");
    auto seconds = DateFormatter::withPattern("HH:mm:ss", "en_US", "UTC");
    EXPECT_EQ(minutes->string(at(5, 42, 50)), "05:42");
    EXPECT_EQ(seconds->string(at(5, 42, 50.7)), "05:42:50");
    auto both = DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US", "UTC");
    EXPECT_EQ(both->string(at(23, 59, 45)), "2026-03-01 23:59");
}

namespace {

// The first moment of AD 1 (January 1, 00:00 UTC; JD 1721423.5).
const Date kFirstMomentOfADOne = dateFromJulianDate(1721423.5);

// The text with the narrow and the plain no-break space (before "PM", after a Russian year) as blanks.
std::string blanks(std::string text) {
    for (const char* space : {"\u202f", "\u00a0"})
        for (auto at = text.find(space); at != std::string::npos; at = text.find(space))
            text.replace(at, std::string(space).size(), " ");
    return text;
}

// The user's locale (ICU's default) for the life of the object.
class ScopedDefaultLocale {
public:
    explicit ScopedDefaultLocale(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~ScopedDefaultLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(saved_, status);
    }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    icu::Locale saved_ = icu::Locale::getDefault();
};

} // namespace

// A date before AD 1 (astronomical year 0 and earlier) is written with its era as the locale writes it,
// by every style the program writes dates with, by the lunar calendar's fixed pattern and by the time
// panel's year; so is a date of AD 1-99 where the year has one or two digits ("15.08.27" would be 2027);
// other dates as the style or pattern stands. A template with its own era writes it once; the texts for
// programs (ISO 8601 and HTTP dates) never have one. The dates: 44 BC March 15 at noon (JD 1705426.0, the
// Julian calendar), the last minute of 1 BC and the first of AD 1, AD 27 August 15 and AD 99 March 14 at
// noon (JD 1731146.0 and 1757290.0), 3000 BC and AD 3000 January 1 at noon (UTC).
TEST(DateFormatter, DatesBeforeADOneCarryTheirEra) {
    test::ScopedTimeZone utc("UTC");
    using S = DateFormatter::Style;
    const Date dates[] = {
        dateFromJulianDate(1705426.0), Date{kFirstMomentOfADOne.secondsSinceReferenceDate - 60},
        kFirstMomentOfADOne,           dateFromJulianDate(1731146.0),
        dateFromJulianDate(1757290.0), dateFromJulianDate(625674.0),
        dateFromJulianDate(2816788.0)};
    using Texts = std::array<const char*, 7>;
    struct Row {
        const char* format;
        std::function<std::unique_ptr<DateFormatter>()> make;
        Texts enUS, deDE;
    };
    const Row rows[] = {
        {"medium date and time (the rise and set times)",
         [] { return DateFormatter::withStyles(S::medium, S::medium); },
         {"Mar 15, 44 BC, 12:00:00 PM", "Dec 31, 1 BC, 11:59:00 PM", "Jan 1, 1 AD, 12:00:00 AM",
          "Aug 15, 27 AD, 12:00:00 PM", "Mar 14, 99 AD, 12:00:00 PM", "Jan 1, 3000 BC, 12:00:00 PM",
          "Jan 1, 3000, 12:00:00 PM"},
         {"15.03.44 v. Chr., 12:00:00", "31.12.1 v. Chr., 23:59:00", "01.01.1 n. Chr., 00:00:00",
          "15.08.27 n. Chr., 12:00:00", "14.03.99 n. Chr., 12:00:00", "01.01.3000 v. Chr., 12:00:00",
          "01.01.3000, 12:00:00"}},
        {"medium date, short time (the headless report)",
         [] { return DateFormatter::withStyles(S::medium, S::shortStyle); },
         {"Mar 15, 44 BC, 12:00 PM", "Dec 31, 1 BC, 11:59 PM", "Jan 1, 1 AD, 12:00 AM",
          "Aug 15, 27 AD, 12:00 PM", "Mar 14, 99 AD, 12:00 PM", "Jan 1, 3000 BC, 12:00 PM",
          "Jan 1, 3000, 12:00 PM"},
         {"15.03.44 v. Chr., 12:00", "31.12.1 v. Chr., 23:59", "01.01.1 n. Chr., 00:00",
          "15.08.27 n. Chr., 12:00", "14.03.99 n. Chr., 12:00", "01.01.3000 v. Chr., 12:00",
          "01.01.3000, 12:00"}},
        {"medium date",
         [] { return DateFormatter::withStyles(S::medium, S::none); },
         {"Mar 15, 44 BC", "Dec 31, 1 BC", "Jan 1, 1 AD", "Aug 15, 27 AD", "Mar 14, 99 AD", "Jan 1, 3000 BC",
          "Jan 1, 3000"},
         {"15.03.44 v. Chr.", "31.12.1 v. Chr.", "01.01.1 n. Chr.", "15.08.27 n. Chr.", "14.03.99 n. Chr.",
          "01.01.3000 v. Chr.", "01.01.3000"}},
        {"long date (the almanac's title)",
         [] { return DateFormatter::withStyles(S::longStyle, S::none); },
         {"March 15, 44 BC", "December 31, 1 BC", "January 1, 1 AD", "August 15, 27 AD", "March 14, 99 AD",
          "January 1, 3000 BC", "January 1, 3000"},
         {"15. März 44 v. Chr.", "31. Dezember 1 v. Chr.", "1. Januar 1 n. Chr.", "15. August 27 n. Chr.",
          "14. März 99 n. Chr.", "1. Januar 3000 v. Chr.", "1. Januar 3000"}},
        {"full date",
         [] { return DateFormatter::withStyles(S::full, S::none); },
         {"Wednesday, March 15, 44 BC", "Friday, December 31, 1 BC", "Saturday, January 1, 1 AD",
          "Friday, August 15, 27 AD", "Thursday, March 14, 99 AD", "Monday, January 1, 3000 BC",
          "Wednesday, January 1, 3000"},
         {"Mittwoch, 15. März 44 v. Chr.", "Freitag, 31. Dezember 1 v. Chr.", "Samstag, 1. Januar 1 n. Chr.",
          "Freitag, 15. August 27 n. Chr.", "Donnerstag, 14. März 99 n. Chr.",
          "Montag, 1. Januar 3000 v. Chr.", "Mittwoch, 1. Januar 3000"}},
        // A two-digit year is written whole beside the era; from AD 100 on as the style has it.
        {"short date and time",
         [] { return DateFormatter::withStyles(S::shortStyle, S::shortStyle); },
         {"3/15/44 BC, 12:00 PM", "12/31/1 BC, 11:59 PM", "1/1/1 AD, 12:00 AM", "8/15/27 AD, 12:00 PM",
          "3/14/99 AD, 12:00 PM", "1/1/3000 BC, 12:00 PM", "1/1/00, 12:00 PM"},
         {"15.03.44 v. Chr., 12:00", "31.12.1 v. Chr., 23:59", "01.01.1 n. Chr., 00:00",
          "15.08.27 n. Chr., 12:00", "14.03.99 n. Chr., 12:00", "01.01.3000 v. Chr., 12:00",
          "01.01.00, 12:00"}},
        {"short date, medium time",
         [] { return DateFormatter::withStyles(S::shortStyle, S::medium); },
         {"3/15/44 BC, 12:00:00 PM", "12/31/1 BC, 11:59:00 PM", "1/1/1 AD, 12:00:00 AM",
          "8/15/27 AD, 12:00:00 PM", "3/14/99 AD, 12:00:00 PM", "1/1/3000 BC, 12:00:00 PM",
          "1/1/00, 12:00:00 PM"},
         {"15.03.44 v. Chr., 12:00:00", "31.12.1 v. Chr., 23:59:00", "01.01.1 n. Chr., 00:00:00",
          "15.08.27 n. Chr., 12:00:00", "14.03.99 n. Chr., 12:00:00", "01.01.3000 v. Chr., 12:00:00",
          "01.01.00, 12:00:00"}},
        {"short date, full time",
         [] { return DateFormatter::withStyles(S::shortStyle, S::full); },
         {"3/15/44 BC, 12:00:00 PM Coordinated Universal Time",
          "12/31/1 BC, 11:59:00 PM Coordinated Universal Time",
          "1/1/1 AD, 12:00:00 AM Coordinated Universal Time",
          "8/15/27 AD, 12:00:00 PM Coordinated Universal Time",
          "3/14/99 AD, 12:00:00 PM Coordinated Universal Time",
          "1/1/3000 BC, 12:00:00 PM Coordinated Universal Time",
          "1/1/00, 12:00:00 PM Coordinated Universal Time"},
         {"15.03.44 v. Chr., 12:00:00 Koordinierte Weltzeit",
          "31.12.1 v. Chr., 23:59:00 Koordinierte Weltzeit",
          "01.01.1 n. Chr., 00:00:00 Koordinierte Weltzeit",
          "15.08.27 n. Chr., 12:00:00 Koordinierte Weltzeit",
          "14.03.99 n. Chr., 12:00:00 Koordinierte Weltzeit",
          "01.01.3000 v. Chr., 12:00:00 Koordinierte Weltzeit", "01.01.00, 12:00:00 Koordinierte Weltzeit"}},
        // No year, no era.
        {"short time",
         [] { return DateFormatter::withStyles(S::none, S::shortStyle); },
         {"12:00 PM", "11:59 PM", "12:00 AM", "12:00 PM", "12:00 PM", "12:00 PM", "12:00 PM"},
         {"12:00", "23:59", "00:00", "12:00", "12:00", "12:00", "12:00"}},
        {"the lunar calendar's \"MMM d, yyyy\"",
         [] { return DateFormatter::withPattern("MMM d, yyyy", "", ""); },
         {"Mar 15, 0044 BC", "Dec 31, 0001 BC", "Jan 1, 0001", "Aug 15, 0027", "Mar 14, 0099",
          "Jan 1, 3000 BC", "Jan 1, 3000"},
         {"März 15, 0044 v. Chr.", "Dez. 31, 0001 v. Chr.", "Jan. 1, 0001", "Aug. 15, 0027", "März 14, 0099",
          "Jan. 1, 3000 v. Chr.", "Jan. 1, 3000"}},
        {"the time panel's \"yyyy\"",
         [] { return DateFormatter::withPattern("yyyy", "", ""); },
         {"0044 BC", "0001 BC", "0001", "0027", "0099", "3000 BC", "3000"},
         {"0044 v. Chr.", "0001 v. Chr.", "0001", "0027", "0099", "3000 v. Chr.", "3000"}},
        {"the info bar's template with its era",
         [] { return templateDateFormatter("G yyyy MMM d"); },
         {"Mar 15, 0044 BC", "Dec 31, 0001 BC", "Jan 1, 0001 AD", "Aug 15, 0027 AD", "Mar 14, 0099 AD",
          "Jan 1, 3000 BC", "Jan 1, 3000 AD"},
         {"15. März 0044 v. Chr.", "31. Dez. 0001 v. Chr.", "1. Jan. 0001 n. Chr.", "15. Aug. 0027 n. Chr.",
          "14. März 0099 n. Chr.", "1. Jan. 3000 v. Chr.", "1. Jan. 3000 n. Chr."}},
        {"ISO 8601",
         [] { return isoFormatter(); },
         {"0044-03-15T12:00:00.000Z", "0001-12-31T23:59:00.000Z", "0001-01-01T00:00:00.000Z",
          "0027-08-15T12:00:00.000Z", "0099-03-14T12:00:00.000Z", "3000-01-01T12:00:00.000Z",
          "3000-01-01T12:00:00.000Z"},
         {"0044-03-15T12:00:00.000Z", "0001-12-31T23:59:00.000Z", "0001-01-01T00:00:00.000Z",
          "0027-08-15T12:00:00.000Z", "0099-03-14T12:00:00.000Z", "3000-01-01T12:00:00.000Z",
          "3000-01-01T12:00:00.000Z"}},
        {"HTTP",
         [] { return DateFormatter::forMachines("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "GMT"); },
         {"Wed, 15 Mar 0044 12:00:00 GMT", "Fri, 31 Dec 0001 23:59:00 GMT", "Sat, 01 Jan 0001 00:00:00 GMT",
          "Fri, 15 Aug 0027 12:00:00 GMT", "Thu, 14 Mar 0099 12:00:00 GMT", "Mon, 01 Jan 3000 12:00:00 GMT",
          "Wed, 01 Jan 3000 12:00:00 GMT"},
         {"Wed, 15 Mar 0044 12:00:00 GMT", "Fri, 31 Dec 0001 23:59:00 GMT", "Sat, 01 Jan 0001 00:00:00 GMT",
          "Fri, 15 Aug 0027 12:00:00 GMT", "Thu, 14 Mar 0099 12:00:00 GMT", "Mon, 01 Jan 3000 12:00:00 GMT",
          "Wed, 01 Jan 3000 12:00:00 GMT"}},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        ScopedDefaultLocale user(locale);
        for (const Row& row : rows) {
            const auto formatter = row.make();
            const Texts& texts = std::string(locale) == "en_US" ? row.enUS : row.deDE;
            for (std::size_t i = 0; i < std::size(dates); ++i)
                EXPECT_EQ(blanks(formatter->string(dates[i])), texts[i]) << locale << ", " << row.format;
        }
    }
    // The shared HTTP date formatter is that one.
    EXPECT_EQ(httpDateFormatter().string(dates[0]), "Wed, 15 Mar 0044 12:00:00 GMT");
}

// The era is the one of the day written, in the formatter's time zone: 1 BC December 31, 23:30 UTC is AD 1
// an hour east; AD 1 January 1, 00:30 UTC is 1 BC an hour west.
TEST(DateFormatter, TheEraIsTheWrittenDays) {
    const Date lastOfBC{kFirstMomentOfADOne.secondsSinceReferenceDate - 1800};
    const Date firstOfAD{kFirstMomentOfADOne.secondsSinceReferenceDate + 1800};
    EXPECT_EQ(DateFormatter::withPattern("MMM d, yyyy HH:mm", "en_US", "Etc/GMT-1")->string(lastOfBC),
              "Jan 1, 0001 00:30");
    EXPECT_EQ(DateFormatter::withPattern("MMM d, yyyy HH:mm", "en_US", "Etc/GMT+1")->string(firstOfAD),
              "Dec 31, 0001 BC 23:30");
}

// Where the locale writes the era: before the year in Japanese, with no blank; after the year in Russian,
// after the abbreviation for "year" that the date already has, not a second one; after the year in
// Spanish, the words the pattern quotes ("d 'de' MMMM 'de' y", the almanac's title) kept as words.
TEST(DateFormatter, TheEraStandsWhereTheLocaleWritesIt) {
    test::ScopedTimeZone utc("UTC");
    const Date idesOfMarch = dateFromJulianDate(1705426.0);
    using S = DateFormatter::Style;
    struct Case {
        const char* locale;
        S date, time;
        const char* text;
    };
    for (const Case& c : {Case{"ja_JP", S::longStyle, S::none, "紀元前44年3月15日"},
                          Case{"ru_RU", S::medium, S::shortStyle, "15 мар. 44 г. до н. э., 12:00"},
                          Case{"es_ES", S::longStyle, S::none, "15 de marzo de 44 a. C."}}) {
        ScopedDefaultLocale user(c.locale);
        EXPECT_EQ(blanks(DateFormatter::withStyles(c.date, c.time)->string(idesOfMarch)), c.text) << c.locale;
    }
}
