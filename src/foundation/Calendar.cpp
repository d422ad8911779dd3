#include "foundation/Calendar.h"

#include <cmath>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "foundation/SystemTimeZone.h"

namespace orvella {

namespace {

constexpr double kUnixSecondsAtReferenceDate = 978307200.0;

UCalendarDateFields fieldOf(CalendarUnit unit) {
    switch (unit) {
    case CalendarUnit::year:
        return UCAL_YEAR;
    case CalendarUnit::month:
        return UCAL_MONTH;
    case CalendarUnit::day:
        return UCAL_DATE;
    case CalendarUnit::hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::minute:
        return UCAL_MINUTE;
    case CalendarUnit::second:
        break;
    }
    return UCAL_SECOND;
}

} // namespace

std::optional<Date> dateByAddingUnit(CalendarUnit unit, int amount, Date date, const std::string& timeZone) {
    if (!std::isfinite(date.secondsSinceReferenceDate)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* zone = timeZone.empty()
                              ? makeSystemIcuTimeZone().release()
                              : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone));
    icu::GregorianCalendar calendar(zone, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return std::nullopt;
    calendar.setLenient(true);
    const double unixMs = (date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0;
    const double wholeMs = std::floor(unixMs);
    calendar.setTime(wholeMs, status);
    calendar.add(fieldOf(unit), amount, status);
    const UDate result = calendar.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(result)) return std::nullopt;
    // The calendar moves whole milliseconds: add its step to the date, which keeps the date's own precision.
    return Date{date.secondsSinceReferenceDate + (result - wholeMs) / 1000.0};
}

std::string localizedDatePattern(const std::string& dateTemplate, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status) || !generator) return dateTemplate;
    icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString::fromUTF8(dateTemplate), status);
    if (U_FAILURE(status)) return dateTemplate;
    std::string out;
    pattern.toUTF8String(out);
    return out;
}

std::unique_ptr<DateFormatter> templateDateFormatter(const std::string& dateTemplate,
                                                     const std::string& locale, const std::string& timeZone) {
    return DateFormatter::withPattern(localizedDatePattern(dateTemplate, locale), locale, timeZone);
}

} // namespace orvella
