#pragma once
// Julian dates, Universal and Terrestrial Time, calendar helpers and the shared date formatters.
//
// A Julian date is a double count of days; the platform date counts seconds since
// 2001-01-01 00:00:00 UTC: JD = 2451910.5 + seconds / 86400. Clock time is taken as UT.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

inline constexpr double kJulianDateOfReferenceDate = 2451910.5;
// Seconds from the Unix epoch (1970-01-01 00:00:00 UTC) to the reference date (2001-01-01 00:00:00 UTC).
inline constexpr double kUnixSecondsAtReferenceDate = 978307200.0;
inline constexpr double kJ2000 = 2451545.0;
inline constexpr double kSecondsPerDay = 86400.0;
// A time that does not exist (never rises, not found); shown as "-".
inline constexpr double kNoDate = 1.7976931348623157e308;
// The dates the sky is drawn for: the span of the planetary theory, from 3000 BC January 1 (proleptic
// Julian calendar, JD 625673.5) to AD 3000 January 1 (JD 2816787.5). Dates read from a store are held
// to it.
inline constexpr double kEarliestJulianDate = 625673.5;
inline constexpr double kLatestJulianDate = 2816787.5;
inline double clampedToDrawnDates(double jd) {
    return jd < kEarliestJulianDate ? kEarliestJulianDate : jd > kLatestJulianDate ? kLatestJulianDate : jd;
}

inline Date dateFromJulianDate(double jd) {
    return Date{(jd - kJulianDateOfReferenceDate) * kSecondsPerDay};
}
inline double julianDate(Date d) {
    return d.secondsSinceReferenceDate / kSecondsPerDay + kJulianDateOfReferenceDate;
}

Date now();
inline double julianDateNow() {
    return julianDate(now());
}

// ---- Delta-T ----

struct DeltaTTable {
    double startDate = 0;       // Julian date of the first entry
    double interval = 0;        // days between entries
    std::vector<double> deltaT; // TT - UT in seconds
};

// Reads the built-in "timeData.plist". A missing or malformed table stops the program.
void loadDeltaTTable();
// Replaces the table (tests use small tables of their own).
void setDeltaTTable(DeltaTTable table);
DeltaTTable deltaTTableCopy();

// UT to TT and back. Delta-T is a step function of the date: the entry of the interval that holds it,
// clamped to the first and last entries. Non-finite dates give J2000. Both load the table when needed.
double utToTT(double jd);
double ttToUT(double jd);
// Delta-T in seconds at a UT Julian date.
double deltaTSeconds(double jdUT);

// ---- calendar helpers (Gregorian, the current time zone) ----

Date startOfDay(Date date);
Date startOfNextDay(Date date);
// When the executable was made; now when the file system does not say.
Date buildDate();

// ---- formatters ----

class DateFormatter {
public:
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // Text for people. A date before AD 1 (astronomical year 0 or earlier in the formatter's time zone) is
    // written with its era where the locale puts it ("Mar 15, 44 BC", "15.03.44 v. Chr."), whatever the
    // pattern or style, when the text has the year of the era and no era of its own; a two-digit year is
    // then written whole ("1/1/3000 BC", not "1/1/00 BC"). So are the years AD 1-99 where the year is
    // written in one or two digits ("yy", "y"), which would read as modern years: "8/15/27 AD",
    // "15.08.27 n. Chr.", not "8/15/27" and "15.08.27". Other dates are written as the pattern or style
    // stands.
    // A pattern in a given locale ("" = the current one) and time zone id ("" = the current one).
    static std::unique_ptr<DateFormatter> withPattern(const std::string& pattern, const std::string& locale,
                                                      const std::string& timeZone);
    enum class Style { none, shortStyle, medium, longStyle, full };
    // Date and time styles in the current locale and time zone.
    static std::unique_ptr<DateFormatter> withStyles(Style dateStyle, Style timeStyle);
    // Text for programs (ISO 8601 times, HTTP dates): the pattern exactly as it stands, in the POSIX locale
    // and the time zone id ("" = the current one), never with an era.
    static std::unique_ptr<DateFormatter> forMachines(const std::string& pattern,
                                                      const std::string& timeZone);

    std::string string(Date date) const;
    // The pattern `string` writes the date in: the formatter's own, or with the era that the date adds.
    std::string pattern(Date date) const;
    // "-" for the no-date value.
    std::string stringFromJulianDate(double jd) const;
    std::optional<Date> parse(const std::string& text) const;

    struct Impl;

private:
    explicit DateFormatter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" in UTC for programs (no era); a new formatter on each call.
std::unique_ptr<DateFormatter> isoFormatter();
// "EEE, dd MMM yyyy HH:mm:ss GMT" in GMT for HTTP headers (no era).
const DateFormatter& httpDateFormatter();
// Medium date and time in the current locale; replaceable.
std::shared_ptr<const DateFormatter> mediumDateFormatter();
void setMediumDateFormatter(std::shared_ptr<const DateFormatter> formatter);
const DateFormatter& longDateFormatter();
const DateFormatter& shortTimeFormatter();

} // namespace orvella
