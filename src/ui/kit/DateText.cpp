#include "ui/kit/DateText.h"

#include <cmath>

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

// The day of the program's calendar (astronomical year, month, day) as a day count; nothing for a day
// the calendar does not have.
std::optional<QDate> dayOf(int year, int month, int day) {
    const auto noon = dateFromCivilTime(CivilTime{year, month, day, 12, 0, 0, 0}, "UTC");
    if (!noon) return std::nullopt;
    return QDate::fromJulianDay(qint64(std::llround(julianDate(*noon))));
}

std::optional<CivilTime> fieldsOf(QDate day) {
    if (!day.isValid()) return std::nullopt;
    return civilTime(dateFromJulianDate(double(day.toJulianDay())), "UTC");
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
    static const QRegularExpression iso("^([+-]?\\d{1,4})-(\\d{1,2})-(\\d{1,2})$");
    if (const auto m = iso.match(text); m.hasMatch())
        return dayOf(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The era, when one follows the date.
    int era = -1;
    static const QRegularExpression eraAtEnd("^(.*\\d)\\s*([^\\d\\s][^\\d]*)$");
    if (const auto m = eraAtEnd.match(text); m.hasMatch()) {
        if (const auto e = typedEra(m.captured(2), locale)) {
            era = *e;
            text = m.captured(1).trimmed();
        }
    }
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

QString writtenDate(QDate day, const QLocale& locale, const QString& displayFormat) {
    const auto fields = fieldsOf(day);
    if (!fields) return {};
    if (fields->year >= 1) {
        const QDate carrier(fields->year, fields->month, fields->day, fieldCalendar());
        return locale.toString(carrier, displayFormat, fieldCalendar());
    }
    // Before AD 1: the year of the era in the format's year digits, then the era.
    const int yearOfEra = 1 - fields->year;
    const QDate carrier(fields->year - 1, fields->month, fields->day, fieldCalendar());
    static const QRegularExpression years("y+");
    QString format = displayFormat;
    for (auto m = years.match(format); m.hasMatch(); m = years.match(format, m.capturedStart() + 1)) {
        const QString digits =
            QString::number(yearOfEra).rightJustified(m.capturedLength() >= 4 ? 4 : 2, '0');
        format.replace(m.capturedStart(), m.capturedLength(), "'" + digits + "'");
    }
    return locale.toString(carrier, format, fieldCalendar()) + ' ' +
           QString::fromStdString(eraName(true, locale.name().toStdString()));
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
