#pragma once
// How date and time fields show a moment and read what the user types. A field shows the locale's
// short date (with the year in full) and short time (12- or 24-hour as the locale has it), and reads
// back, as typed: its own display format, ISO dates ("2027-08-02") and 24-hour times ("22:00", "10:00"
// is ten in the morning in any field); an AM or PM marker, where typed, decides the half of the day.
// Days are written and read on the calendar of every other date the program shows: the Julian calendar
// before 1582 October 15, the Gregorian from then on. A day before AD 100 is written as the date
// formatter writes the locale's short date: the year whole, with the era where the locale puts it
// ("1/1/501 BC", "8/15/27 AD", "紀元前501/01/01"); typed, it is that (the era before or after the date)
// or an ISO year numbered as astronomers do ("-500-01-01" is 501 BC, "0000" is 1 BC).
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

// A calendar date as typed: the display format (optionally followed by the era), or an ISO date
// (year-month-day). Nothing when the text names no day of the calendar. The day comes back as a QDate,
// which counts days whatever calendar they are written in.
std::optional<QDate> readTypedDate(const QString& text, const QLocale& locale, const QString& displayFormat);

// Whether the text is written as a date (an ISO date, or the numbers of the display format, optionally
// followed by the era) whatever its numbers: text that readTypedDate does not take although it is written
// so ("1582-10-10", "2/30/2027") names a day the calendar does not have.
bool isWrittenAsDate(const QString& text, const QLocale& locale, const QString& displayFormat);

// The day written in the display format, or before AD 100 as the date formatter writes it.
QString writtenDate(QDate day, const QLocale& locale, const QString& displayFormat);
// The format (a date pattern) the day is written in: the display format, or the date formatter's with the
// era.
QString writtenDateFormat(QDate day, const QLocale& locale, const QString& displayFormat);

// A year as the year field of a calendar writes it: the year itself from AD 1 on, before it as the date
// formatter writes a year with the era ("501 BC", "紀元前501"). Years are numbered as astronomers do (0 is
// 1 BC).
QString writtenYear(int year, const QLocale& locale);
// A year as typed: a year of the era with or without the era, before or after it ("501 BC", "1066 AD",
// "紀元前501", "1066"), or a year numbered as astronomers do ("-500" is 501 BC); nothing when the text is
// no year.
std::optional<int> readTypedYear(const QString& text, const QLocale& locale);

// A time of day as typed: the display format, or hours and minutes (and seconds) with ":" or ".",
// optionally followed by the locale's AM/PM marker or "AM"/"PM" in any case. Without a marker the
// hour is read on the 24-hour clock; with one it must lie in 1...12. Nothing when the text names no
// valid time.
std::optional<QTime> readTypedTime(const QString& text, const QLocale& locale, const QString& displayFormat);

} // namespace orvella::ui
