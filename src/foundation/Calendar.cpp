#include "foundation/Calendar.h"

#include <cmath>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "foundation/SystemTimeZone.h"

namespace orvella {

namespace {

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

// ICU's Gregorian calendar switches from the Julian calendar on 1582 October 15, as the formatters do.
std::unique_ptr<icu::GregorianCalendar> calendarIn(const std::string& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* zone = timeZone.empty()
                              ? makeSystemIcuTimeZone().release()
                              : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone));
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setLenient(true);
    return calendar;
}

void setDay(icu::Calendar& calendar, const CivilTime& t) {
    calendar.clear();
    calendar.set(UCAL_ERA, t.year <= 0 ? icu::GregorianCalendar::BC : icu::GregorianCalendar::AD);
    calendar.set(UCAL_YEAR, t.year <= 0 ? 1 - t.year : t.year);
    calendar.set(UCAL_MONTH, t.month - 1);
    calendar.set(UCAL_DATE, t.day);
}

std::optional<CivilTime> fieldsOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    CivilTime t;
    const int era = calendar.get(UCAL_ERA, status);
    const int yearOfEra = calendar.get(UCAL_YEAR, status);
    t.year = era == icu::GregorianCalendar::BC ? 1 - yearOfEra : yearOfEra;
    t.month = calendar.get(UCAL_MONTH, status) + 1;
    t.day = calendar.get(UCAL_DATE, status);
    t.hour = calendar.get(UCAL_HOUR_OF_DAY, status);
    t.minute = calendar.get(UCAL_MINUTE, status);
    t.second = calendar.get(UCAL_SECOND, status);
    t.millisecond = calendar.get(UCAL_MILLISECOND, status);
    if (U_FAILURE(status)) return std::nullopt;
    return t;
}

} // namespace

std::optional<CivilTime> civilTime(Date date, const std::string& timeZone) {
    if (!std::isfinite(date.secondsSinceReferenceDate)) return std::nullopt;
    auto calendar = calendarIn(timeZone);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(std::floor((date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0),
                      status);
    if (U_FAILURE(status)) return std::nullopt;
    return fieldsOf(*calendar);
}

std::optional<Date> dateFromCivilTime(const CivilTime& t, const std::string& timeZone) {
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
        t.minute > 59 || t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
        return std::nullopt;
    // The day must be one of the calendar's: read back at noon in Greenwich, where no clock change moves it.
    auto check = calendarIn("UTC");
    if (!check) return std::nullopt;
    setDay(*check, t);
    check->set(UCAL_HOUR_OF_DAY, 12);
    const auto day = fieldsOf(*check);
    if (!day || day->year != t.year || day->month != t.month || day->day != t.day) return std::nullopt;
    auto calendar = calendarIn(timeZone);
    if (!calendar) return std::nullopt;
    setDay(*calendar, t);
    calendar->set(UCAL_HOUR_OF_DAY, t.hour);
    calendar->set(UCAL_MINUTE, t.minute);
    calendar->set(UCAL_SECOND, t.second);
    calendar->set(UCAL_MILLISECOND, t.millisecond);
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = calendar->getTime(status);
    if (U_FAILURE(status) || !std::isfinite(ms)) return std::nullopt;
    return Date{ms / 1000.0 - kUnixSecondsAtReferenceDate};
}

std::optional<std::int64_t> julianDayNumber(int year, int month, int day) {
    const auto noon = dateFromCivilTime(CivilTime{year, month, day, 12, 0, 0, 0}, "UTC");
    if (!noon) return std::nullopt;
    return std::llround(julianDate(*noon));
}

std::optional<CivilTime> dayOfJulianDayNumber(std::int64_t dayNumber) {
    const auto noon = civilTime(dateFromJulianDate(double(dayNumber)), "UTC");
    if (!noon) return std::nullopt;
    return CivilTime{noon->year, noon->month, noon->day, 0, 0, 0, 0};
}

std::string eraName(bool beforeChrist, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    icu::DateFormatSymbols symbols(loc, status);
    int32_t count = 0;
    const icu::UnicodeString* eras = symbols.getEras(count);
    const int index = beforeChrist ? 0 : 1;
    if (U_FAILURE(status) || !eras || count <= index) return beforeChrist ? "BC" : "AD";
    std::string out;
    eras[index].toUTF8String(out);
    return out;
}

std::optional<Date> dateByAddingUnit(CalendarUnit unit, int amount, Date date, const std::string& timeZone) {
    if (!std::isfinite(date.secondsSinceReferenceDate)) return std::nullopt;
    auto calendar = calendarIn(timeZone);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const double unixMs = (date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0;
    const double wholeMs = std::floor(unixMs);
    calendar->setTime(wholeMs, status);
    calendar->add(fieldOf(unit), amount, status);
    const UDate result = calendar->getTime(status);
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
