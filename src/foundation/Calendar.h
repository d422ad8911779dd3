#pragma once
// Gregorian calendar arithmetic in a time zone, and date formatters made from templates of date fields
// ("G uuuu MMM d", "MMM", "hh:mm"): the locale's own pattern for those fields, in its own order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Time.h"
#include "foundation/Value.h"

namespace orvella {

enum class CalendarUnit { year, month, day, hour, minute, second };

// The date `amount` units of `unit` after `date` on the Gregorian calendar of the time zone ("" = the
// user's), without wrapping: a month from 31 January is the last day of February, larger units carry,
// and a day step keeps the local clock time across a daylight-saving change. Nothing when the calendar
// cannot give a date (a non-finite date, a result outside its range).
std::optional<Date> dateByAddingUnit(CalendarUnit unit, int amount, Date date,
                                     const std::string& timeZone = "");

// A moment's calendar fields on the calendar every date of the program is written in: the Julian
// calendar before 1582 October 15, the Gregorian calendar from then on. Years are numbered as
// astronomers do: 0 is 1 BC, -1 is 2 BC.
struct CivilTime {
    int year = 1;
    int month = 1; // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

// The fields of the moment in the time zone ("" = the user's), cut to the millisecond; nothing for a
// date the calendar cannot hold.
std::optional<CivilTime> civilTime(Date date, const std::string& timeZone = "");

// The moment of the fields in the time zone ("" = the user's). Nothing when a field is out of its range
// or the calendar has no such day (1582 October 10, 1900 February 29). A clock time that the zone skips
// is read with the offset before the change, a repeated one as the later of the two.
std::optional<Date> dateFromCivilTime(const CivilTime& fields, const std::string& timeZone = "");

// Whole days of that calendar, whatever the time zone: the Julian day number of a day is the Julian date of
// its noon (1582 October 15 is 2299161, -4712 January 1 is 0), so consecutive days have consecutive
// numbers across the reform. Nothing for a day the calendar does not have (1582 October 10).
std::optional<std::int64_t> julianDayNumber(int year, int month, int day);
// The day (year, month, day; the time fields zero) of a Julian day number.
std::optional<CivilTime> dayOfJulianDayNumber(std::int64_t dayNumber);

// The name of the era before Christ or of the common era ("BC", "AD") in the locale ("" = the user's).
std::string eraName(bool beforeChrist, const std::string& locale = "");

// The locale's best pattern ("" = the user's locale) for a template of date fields; the template itself
// when the locale data cannot answer.
std::string localizedDatePattern(const std::string& dateTemplate, const std::string& locale = "");

// A Gregorian date formatter with the locale's pattern for the template, in the locale and time zone
// ("" = the user's).
std::unique_ptr<DateFormatter> templateDateFormatter(const std::string& dateTemplate,
                                                     const std::string& locale = "",
                                                     const std::string& timeZone = "");

} // namespace orvella
