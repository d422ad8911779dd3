#include "ui/kit/DateText.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include <QCalendar>
#include <QRegularExpression>

#include "foundation/Calendar.h"
#include "foundation/Time.h"

namespace orvella::ui {

namespace {

// A marker for the half of the day: -1 none, 0 morning, 1 afternoon; nothing when the text is no marker.
std::optional<int> halfOfDay(QString marker, const QLocale& locale) {
    marker = marker.trimmed().remove('.').toLower();
    if (marker.isEmpty()) return -1;
    const QString am = QString(locale.amText()).remove('.').toLower();
    const QString pm = QString(locale.pmText()).remove('.').toLower();
    if (marker == "am" || marker == "a" || (!am.isEmpty() && marker == am)) return 0;
    if (marker == "pm" || marker == "p" || (!pm.isEmpty() && marker == pm)) return 1;
    return std::nullopt;
}

// The format with two-digit days, months and hours also taking one digit ("dd.MM.yyyy" reads "2.8.2027").
QString leadingZerosOptional(const QString& format) {
    static const QRegularExpression twoDigits("(?<![dMHh])(dd|MM|HH|hh)(?![dMHh])");
    QString loose;
    qsizetype from = 0;
    for (auto it = twoDigits.globalMatch(format); it.hasNext();) {
        const auto m = it.next();
        loose += format.mid(from, m.capturedStart() - from) + format[m.capturedStart()];
        from = m.capturedEnd();
    }
    return loose + format.mid(from);
}

// Qt's Julian calendar only carries the fields typed or written (its years have no 0: -1 is 1 BC); which
// day they name is the program's calendar's answer.
const QCalendar& fieldCalendar() {
    static const QCalendar calendar(QCalendar::System::Julian);
    return calendar;
}

std::optional<QDate> dayOf(int year, int month, int day) {
    const auto number = julianDayNumber(year, month, day);
    if (!number) return std::nullopt;
    return QDate::fromJulianDay(*number);
}

// The era typed after a date: 1 before Christ, 0 the common era, -1 none; nothing when the text is no era.
std::optional<int> typedEra(const QString& typed, const QLocale& locale) {
    const QString text = typed.trimmed().remove('.').toLower();
    if (text.isEmpty()) return -1;
    const std::string name = locale.name().toStdString();
    for (int before : {1, 0}) {
        const QString own = QString::fromStdString(eraName(before == 1, name)).remove('.').toLower();
        if (text == own) return before;
    }
    if (text == "bc" || text == "bce") return 1;
    if (text == "ad" || text == "ce") return 0;
    return std::nullopt;
}

const QRegularExpression& isoDate() {
    static const QRegularExpression iso("^([+-]?\\d{1,4})-(\\d{1,2})-(\\d{1,2})$");
    return iso;
}

// The text without an era written after the date or before it ("紀元前44/03/15"); -1 (none), 0 or 1
// (before Christ) in `era`.
QString withoutEra(const QString& text, const QLocale& locale, int* era) {
    static const QRegularExpression eraAtEnd("^(.*\\d)\\s*([^\\d\\s][^\\d]*)$");
    static const QRegularExpression eraAtStart("^([^\\d\\s+-][^\\d]*)\\s*(\\d.*)$");
    *era = -1;
    for (const auto& [where, eraPart, datePart] :
         {std::tuple{&eraAtEnd, 2, 1}, std::tuple{&eraAtStart, 1, 2}}) {
        if (const auto m = where->match(text); m.hasMatch()) {
            if (const auto e = typedEra(m.captured(eraPart), locale); e && *e >= 0) {
                *era = *e;
                return m.captured(datePart).trimmed();
            }
        }
    }
    return text;
}

// The program's date formatter for a pattern in the locale, in UTC; made once for each.
const DateFormatter& formatterFor(const QString& pattern, const QLocale& locale) {
    static std::map<std::pair<QString, QString>, std::unique_ptr<DateFormatter>> made;
    auto& formatter = made[{pattern, locale.name()}];
    if (!formatter)
        formatter = DateFormatter::withPattern(pattern.toStdString(), locale.name().toStdString(), "UTC");
    return *formatter;
}

// A day (on the program's calendar) as a moment the formatters write: its noon, UTC.
Date noonOf(std::int64_t dayNumber) {
    return dateFromJulianDate(double(dayNumber));
}

// The first year written as the display format stands; the years before it are written as the date
// formatter writes them.
constexpr int kFirstYearOfTheDisplayFormat = 100;

// The formatter that writes a day before that year: the one of the locale's short date, the display
// format with its year in two digits again, which writes the year whole and the era.
const DateFormatter& formatterBeforeTheDisplayFormat(const QLocale& locale, const QString& displayFormat) {
    static const QRegularExpression years("y+");
    return formatterFor(QString(displayFormat).replace(years, "yy"), locale);
}

} // namespace

QString dateDisplayFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy")) format.replace(QRegularExpression("y+"), "yyyy");
    return format;
}

QString timeDisplayFormat(const QLocale& locale) {
    return locale.timeFormat(QLocale::ShortFormat);
}

std::optional<QDate> readTypedDate(const QString& typed, const QLocale& locale,
                                   const QString& displayFormat) {
    QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (const auto m = isoDate().match(text); m.hasMatch())
        return dayOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The era, when one follows the date.
    int era = -1;
    text = withoutEra(text, locale, &era);
    // With an era the year may be short ("1/1/501 BC"): each short run of digits in turn is tried as the
    // year, widened to four digits.
    QStringList texts{text};
    if (era >= 0) {
        static const QRegularExpression digits("\\d+");
        for (auto it = digits.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (m.capturedLength() < 4)
                texts << QString(text).replace(m.capturedStart(), m.capturedLength(),
                                               m.captured().rightJustified(4, '0'));
        }
    }
    for (const QString& format : {displayFormat, leadingZerosOptional(displayFormat)}) {
        QDate carrier;
        for (const QString& candidate : texts)
            if (carrier = locale.toDate(candidate, format, fieldCalendar()); carrier.isValid()) break;
        if (!carrier.isValid()) continue;
        const QCalendar::YearMonthDay typedDay = fieldCalendar().partsFromDate(carrier);
        int year = typedDay.year;
        if (era == 1) {
            if (year < 1) return std::nullopt;
            year = 1 - year;
        } else if (year < 0) {
            year += 1; // Qt's -1 is 1 BC
        }
        return dayOf(year, typedDay.month, typedDay.day);
    }
    return std::nullopt;
}

bool isWrittenAsDate(const QString& typed, const QLocale& locale, const QString& displayFormat) {
    QString text = typed.trimmed();
    if (isoDate().match(text).hasMatch()) return true;
    int era = -1;
    text = withoutEra(text, locale, &era);
    // The display format with a run of digits for each of its day, month and year.
    QString pattern = "^";
    for (qsizetype i = 0; i < displayFormat.size();) {
        const QChar c = displayFormat[i];
        if (c == '\'') {
            const qsizetype end = displayFormat.indexOf('\'', i + 1);
            const QString quoted = end < 0 ? displayFormat.mid(i + 1) : displayFormat.mid(i + 1, end - i - 1);
            pattern += quoted.isEmpty() ? QString("'") : QRegularExpression::escape(quoted);
            i = end < 0 ? displayFormat.size() : end + 1;
            continue;
        }
        if (c.isLetter()) {
            qsizetype end = i;
            while (end < displayFormat.size() && displayFormat[end] == c)
                ++end;
            // A name (a month's, a weekday's) or any other field is not a number to read.
            if (!((c == 'd' || c == 'M') && end - i <= 2) && c != 'y') return false;
            pattern += "\\d{1,4}";
            i = end;
            continue;
        }
        pattern += c.isSpace() ? QString("\\s*") : QRegularExpression::escape(QString(c));
        ++i;
    }
    return QRegularExpression(pattern + "$").match(text).hasMatch();
}

QString writtenDateFormat(QDate day, const QLocale& locale, const QString& displayFormat) {
    const auto fields = day.isValid() ? dayOfJulianDayNumber(day.toJulianDay()) : std::nullopt;
    if (!fields || fields->year >= kFirstYearOfTheDisplayFormat) return displayFormat;
    return QString::fromStdString(
        formatterBeforeTheDisplayFormat(locale, displayFormat).pattern(noonOf(day.toJulianDay())));
}

QString writtenDate(QDate day, const QLocale& locale, const QString& displayFormat) {
    const auto fields = day.isValid() ? dayOfJulianDayNumber(day.toJulianDay()) : std::nullopt;
    if (!fields) return {};
    if (fields->year >= kFirstYearOfTheDisplayFormat) {
        const QDate carrier(fields->year, fields->month, fields->day, fieldCalendar());
        return locale.toString(carrier, displayFormat, fieldCalendar());
    }
    return QString::fromStdString(
        formatterBeforeTheDisplayFormat(locale, displayFormat).string(noonOf(day.toJulianDay())));
}

QString writtenYear(int year, const QLocale& locale) {
    if (year >= 1) return QString::number(year);
    // As the date formatter writes a year before AD 1: "501 BC", "紀元前501".
    const auto day = julianDayNumber(year, 7, 1);
    if (!day) return QString::number(year);
    return QString::fromStdString(formatterFor("y", locale).string(noonOf(*day)));
}

std::optional<int> readTypedYear(const QString& typed, const QLocale& locale) {
    static const QRegularExpression year("^([+-]?\\d{1,4})\\s*(\\D*)$");
    static const QRegularExpression eraFirst("^([^\\d\\s+-]\\D*?)\\s*(\\d{1,4})$");
    auto m = year.match(typed.trimmed());
    if (!m.hasMatch()) m = eraFirst.match(typed.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const bool numberFirst = m.regularExpression() == year;
    const int number = m.captured(numberFirst ? 1 : 2).toInt();
    const auto era = typedEra(m.captured(numberFirst ? 2 : 1), locale);
    if (!era) return std::nullopt;
    if (*era < 0) return number;
    const bool signedNumber = numberFirst && (m.captured(1).startsWith('-') || m.captured(1).startsWith('+'));
    if (signedNumber || number < 1) return std::nullopt;
    return *era == 1 ? 1 - number : number;
}

std::optional<QTime> readTypedTime(const QString& typed, const QLocale& locale,
                                   const QString& displayFormat) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (const QTime time = locale.toTime(text, displayFormat); time.isValid()) return time;
    static const QRegularExpression clock("^(\\d{1,2})(?:[:.](\\d{2}))?(?:[:.](\\d{2}))?\\s*(\\D*)$");
    const auto m = clock.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const auto half = halfOfDay(m.captured(4), locale);
    if (!half) return std::nullopt;
    // A lone number is an hour only with a marker ("10 PM"), never on its own.
    if (m.captured(2).isEmpty() && *half < 0) return std::nullopt;
    int hour = m.captured(1).toInt();
    if (*half >= 0) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (*half == 1 ? 12 : 0);
    }
    const QTime time(hour, m.captured(2).toInt(), m.captured(3).toInt());
    if (!time.isValid()) return std::nullopt;
    return time;
}

} // namespace orvella::ui
