#include "ui/kit/DateTimeField.h"

#include <QKeyEvent>
#include <QWheelEvent>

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

QDateTime DateTimeField::compose(QDate date, QTime time) const {
    return zone_ ? QDateTime(date, time, *zone_) : QDateTime(date, time, Qt::LocalTime);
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
    const QString letters = partLetters(format_);
    if (letters.isEmpty()) return;
    const QChar letter = letters[qBound(0, part, int(letters.size()) - 1)];
    QDateTime moment = dateTime();
    switch (letter.unicode()) {
    case 'y':
        moment = moment.addYears(delta);
        break;
    case 'M':
    case 'L':
        moment = moment.addMonths(delta);
        break;
    case 'd':
        moment = moment.addDays(delta);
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
    const QString shown = locale().toString(dateTime(), format_);
    if (shown == text() && !isTyping()) return;
    const int cursor = cursorPosition();
    const bool focused = hasFocus();
    setText(shown);
    if (focused) setCursorPosition(std::min(cursor, int(text().size())));
}

} // namespace orvella::ui
