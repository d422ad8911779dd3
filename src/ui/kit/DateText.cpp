#include "ui/kit/DateText.h"

#include <QRegularExpression>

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
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    static const QRegularExpression iso("^([+-]?\\d{1,4})-(\\d{1,2})-(\\d{1,2})$");
    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (date.isValid()) return date;
        return std::nullopt;
    }
    for (const QString& format : {displayFormat, leadingZerosOptional(displayFormat)})
        if (const QDate date = locale.toDate(text, format); date.isValid()) return date;
    return std::nullopt;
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
