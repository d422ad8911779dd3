#pragma once
// Gregorian calendar arithmetic in a time zone, and date formatters made from templates of date fields
// ("G uuuu MMM d", "MMM", "hh:mm"): the locale's own pattern for those fields, in its own order.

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

// The locale's best pattern ("" = the user's locale) for a template of date fields; the template itself
// when the locale data cannot answer.
std::string localizedDatePattern(const std::string& dateTemplate, const std::string& locale = "");

// A Gregorian date formatter with the locale's pattern for the template, in the locale and time zone
// ("" = the user's).
std::unique_ptr<DateFormatter> templateDateFormatter(const std::string& dateTemplate,
                                                     const std::string& locale = "",
                                                     const std::string& timeZone = "");

} // namespace orvella
