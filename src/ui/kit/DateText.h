#pragma once
// How date and time fields show a moment and read what the user types. A field shows the locale's
// short date (with the year in full) and short time (12- or 24-hour as the locale has it), and reads
// back, as typed: its own display format, ISO dates ("2027-08-02") and 24-hour times ("22:00", "10:00"
// is ten in the morning in any field); an AM or PM marker, where typed, decides the half of the day.

#include <optional>

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace orvella::ui {

// The locale's short date format with a two-digit year widened to four ("M/d/yy" -> "M/d/yyyy").
QString dateDisplayFormat(const QLocale& locale);
// The locale's short time format ("h:mm AP" in en_US, "HH:mm" in de_DE).
QString timeDisplayFormat(const QLocale& locale);

// A calendar date as typed: the display format, or an ISO date (year-month-day). Nothing when the text
// names no valid date.
std::optional<QDate> readTypedDate(const QString& text, const QLocale& locale, const QString& displayFormat);

// A time of day as typed: the display format, or hours and minutes (and seconds) with ":" or ".",
// optionally followed by the locale's AM/PM marker or "AM"/"PM" in any case. Without a marker the
// hour is read on the 24-hour clock; with one it must lie in 1...12. Nothing when the text names no
// valid time.
std::optional<QTime> readTypedTime(const QString& text, const QLocale& locale, const QString& displayFormat);

} // namespace orvella::ui
