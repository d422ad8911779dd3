#include "ui/kit/DateTimeField.h"

#include <cmath>

#include <QKeyEvent>
#include <QWheelEvent>

#include "foundation/Calendar.h"
#include "foundation/Time.h"
#include "ui/kit/DateText.h"

namespace orvella::ui {

namespace {

// The letters of the display format that stand for a part of the moment, in order ("M/d/yyyy h:mm AP"
// gives M, d, y, h, m, A); each matches one run of letters or digits in the shown text.
QString partLetters(const QString& format) {
    QString letters;
    QChar last;
    bool quoted = false;
    for (QChar c : format) {
        if (c == '\'') {
            quoted = !quoted;
            last = QChar();
            continue;
        }
        if (quoted || !c.isLetter()) {
            last = QChar();
            continue;
        }
        // "AP" and "ap" are one part.
        const bool samePart = c == last || (last.toLower() == 'a' && c.toLower() == 'p');
        if (!samePart) letters += c;
        last = c;
    }
    return letters;
}

// Seconds between the Unix epoch and the platform's reference date, 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateUnixSeconds = 978307200.0;

Date dateOfMsecs(qint64 msecs) {
    return Date{double(msecs) / 1000.0 - kReferenceDateUnixSeconds};
}

QDateTime momentOf(Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        qint64(std::llround((date.secondsSinceReferenceDate + kReferenceDateUnixSeconds) * 1000.0)), Qt::UTC);
}

} // namespace

DateTimeField::DateTimeField(QWidget* parent) : QLineEdit(parent) {
    updateFormat();
    showMoment();
}

void DateTimeField::setParts(Parts parts) {
    parts_ = parts;
    updateFormat();
    showMoment();
}

void DateTimeField::setTimeZone(std::optional<QTimeZone> zone) {
    zone_ = std::move(zone);
    if (!isTyping()) showMoment();
}

QDateTime DateTimeField::dateTime() const {
    return zone_ ? QDateTime::fromMSecsSinceEpoch(msecs_, *zone_)
                 : QDateTime::fromMSecsSinceEpoch(msecs_, Qt::LocalTime);
}

void DateTimeField::setDateTime(const QDateTime& moment) {
    if (!moment.isValid()) return;
    msecs_ = moment.toMSecsSinceEpoch();
    // Typing under way, or a selection about to be typed over, stays as it is: typed text is read
    // against this moment when it is taken, and the field shows the moment again after that.
    if (!isTyping() && !hasSelectedText()) showMoment();
}

void DateTimeField::userSetDateTime(const QDateTime& moment) {
    if (!moment.isValid()) return;
    const qint64 before = msecs_;
    msecs_ = moment.toMSecsSinceEpoch();
    showMoment();
    if (msecs_ != before && edited) edited();
}

std::string DateTimeField::zoneName() const {
    return zone_ ? zone_->id().toStdString() : std::string();
}

QDate DateTimeField::date() const {
    // The day of the calendar every date is written in, in the field's zone, as a day count.
    const auto shown = civilTime(dateOfMsecs(msecs_), zoneName());
    if (!shown) return dateTime().date();
    const auto noon = dateFromCivilTime(CivilTime{shown->year, shown->month, shown->day, 12}, "UTC");
    if (!noon) return dateTime().date();
    return QDate::fromJulianDay(qint64(std::llround(julianDate(*noon))));
}

QTime DateTimeField::time() const {
    const auto shown = civilTime(dateOfMsecs(msecs_), zoneName());
    if (!shown) return dateTime().time();
    return QTime(shown->hour, shown->minute, shown->second, shown->millisecond);
}

QDateTime DateTimeField::compose(QDate date, QTime time) const {
    if (!date.isValid() || !time.isValid()) return {};
    const auto day = civilTime(dateFromJulianDate(double(date.toJulianDay())), "UTC");
    if (!day) return {};
    const auto moment = dateFromCivilTime(
        CivilTime{day->year, day->month, day->day, time.hour(), time.minute(), time.second(), time.msec()},
        zoneName());
    if (!moment) return {};
    return momentOf(*moment);
}

QString DateTimeField::shownFormat() const {
    if (parts_ == Parts::time) return format_;
    const auto shown = civilTime(dateOfMsecs(msecs_), zoneName());
    if (!shown || shown->year >= 1) return format_;
    // The era written after the date is a part of its own.
    const QLocale loc = locale();
    QString format = dateDisplayFormat(loc) + " G";
    if (parts_ == Parts::dateAndTime) format += ' ' + timeDisplayFormat(loc);
    return format;
}

std::optional<QDateTime> DateTimeField::readText(const QString& typed) const {
    const QLocale loc = locale();
    const QDateTime shown = dateTime();
    const QString dateFormat = dateDisplayFormat(loc);
    const QString timeFormat = timeDisplayFormat(loc);
    const QString text = typed.trimmed();
    if (parts_ == Parts::date) {
        if (auto date = readTypedDate(text, loc, dateFormat)) return compose(*date, shown.time());
        return std::nullopt;
    }
    if (parts_ == Parts::time) {
        if (auto time = readTypedTime(text, loc, timeFormat)) return compose(shown.date(), *time);
        return std::nullopt;
    }
    // A date alone keeps the time of day; otherwise a date, then "T" or spaces, then a time.
    if (auto date = readTypedDate(text, loc, dateFormat)) return compose(*date, shown.time());
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSpace() && !(c == 'T' && text[i - 1].isDigit())) continue;
        const auto date = readTypedDate(text.left(i), loc, dateFormat);
        const auto time = date ? readTypedTime(text.mid(i + 1), loc, timeFormat) : std::nullopt;
        if (date && time) return compose(*date, *time);
    }
    return std::nullopt;
}

bool DateTimeField::commit() {
    if (!isTyping()) return true;
    const auto moment = readText(text());
    if (!moment || !moment->isValid()) {
        showMoment();
        return false;
    }
    userSetDateTime(*moment);
    return true;
}

void DateTimeField::stepAtCursor(int delta) {
    commit();
    // The run of letters or digits the cursor is in or just after, counted from the start.
    const QString shown = text();
    int part = -1;
    bool inRun = false;
    const int cursor = cursorPosition();
    for (int i = 0; i < shown.size() && i <= cursor; ++i) {
        const bool word = shown[i].isLetterOrNumber();
        if (word && !inRun) ++part;
        inRun = word;
    }
    const QString letters = partLetters(shownFormat());
    if (letters.isEmpty()) return;
    const QChar letter = letters[qBound(0, part, int(letters.size()) - 1)];
    QDateTime moment = dateTime();
    // Days, months and years step on the calendar the date is written in.
    auto onCalendar = [&](CalendarUnit unit) {
        const auto stepped = dateByAddingUnit(unit, delta, dateOfMsecs(msecs_), zoneName());
        return stepped ? momentOf(*stepped) : QDateTime();
    };
    switch (letter.unicode()) {
    case 'y':
        moment = onCalendar(CalendarUnit::year);
        break;
    case 'M':
    case 'L':
        moment = onCalendar(CalendarUnit::month);
        break;
    case 'd':
        moment = onCalendar(CalendarUnit::day);
        break;
    case 'h':
    case 'H':
        moment = moment.addSecs(3600LL * delta);
        break;
    case 'm':
        moment = moment.addSecs(60LL * delta);
        break;
    case 's':
        moment = moment.addSecs(delta);
        break;
    case 'a':
    case 'A':
        moment = moment.addSecs(12 * 3600LL * delta);
        break;
    default:
        return;
    }
    const int keep = cursor;
    userSetDateTime(moment);
    setCursorPosition(std::min(keep, int(text().size())));
}

void DateTimeField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit();
        // The key goes on to the screen: its default action (a picker screen's Done) takes the moment.
        event->ignore();
        return;
    case Qt::Key_Escape:
        if (isTyping()) {
            showMoment();
            event->accept();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        stepAtCursor(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void DateTimeField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup (the calendar, a context menu) leaves the typing where it is.
    if (event->reason() == Qt::PopupFocusReason) return;
    if (!commit()) return;
    showMoment();
}

void DateTimeField::wheelEvent(QWheelEvent* event) {
    // The page under the field scrolls; the date never changes under a passing wheel.
    event->ignore();
}

void DateTimeField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        updateFormat();
        if (!isTyping()) showMoment();
    }
}

void DateTimeField::updateFormat() {
    const QLocale loc = locale();
    switch (parts_) {
    case Parts::date:
        format_ = dateDisplayFormat(loc);
        break;
    case Parts::time:
        format_ = timeDisplayFormat(loc);
        break;
    case Parts::dateAndTime:
        format_ = dateDisplayFormat(loc) + ' ' + timeDisplayFormat(loc);
        break;
    }
}

void DateTimeField::showMoment() {
    const QLocale loc = locale();
    QString shown;
    if (parts_ != Parts::time) shown = writtenDate(date(), loc, dateDisplayFormat(loc));
    if (parts_ != Parts::date) {
        if (!shown.isEmpty()) shown += ' ';
        shown += loc.toString(time(), timeDisplayFormat(loc));
    }
    if (shown == text() && !isTyping()) return;
    const int cursor = cursorPosition();
    const bool focused = hasFocus();
    setText(shown);
    if (focused) setCursorPosition(std::min(cursor, int(text().size())));
}

} // namespace orvella::ui
