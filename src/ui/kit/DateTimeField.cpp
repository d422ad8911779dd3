#include "ui/kit/DateTimeField.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

#include "foundation/Calendar.h"
#include "foundation/Localization.h"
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

Date dateOfMsecs(qint64 msecs) {
    return Date{double(msecs) / 1000.0 - kUnixSecondsAtReferenceDate};
}

qint64 msecsOf(Date date) {
    return qint64(std::llround((date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0));
}

QDateTime momentOf(Date date) {
    return QDateTime::fromMSecsSinceEpoch(msecsOf(date), Qt::UTC);
}

} // namespace

DateTimeField::DateTimeField(QWidget* parent) : QLineEdit(parent) {
    updateFormat();
    showMoment();
    // Typing again answers the message.
    connect(this, &QLineEdit::textEdited, this, [this] { hideRefusal(); });
}

DateTimeField::~DateTimeField() {
    // The message lives in the window, which may outlast the field.
    delete refusal_.data();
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

bool DateTimeField::userSetDateTime(const QDateTime& moment) {
    if (!moment.isValid()) return false;
    const auto taken = withinDrawnDates(moment.toMSecsSinceEpoch());
    if (!taken) {
        showMoment();
        refuse(QString::fromStdString(localizedString("Only dates from 3000 BC to AD 3000")));
        return false;
    }
    hideRefusal();
    const qint64 before = msecs_;
    msecs_ = *taken;
    showMoment();
    if (msecs_ != before && edited) edited();
    return true;
}

std::optional<qint64> DateTimeField::withinDrawnDates(qint64 msecs) const {
    const qint64 first = msecsOf(dateFromJulianDate(kEarliestJulianDate));
    const qint64 last = msecsOf(dateFromJulianDate(kLatestJulianDate));
    if (msecs >= first && msecs <= last) return msecs;
    // A moment on the first or the last day of the span (in the field's zone) is held to its end.
    const auto shown = civilTime(dateOfMsecs(msecs), zoneName());
    const auto number = shown ? julianDayNumber(shown->year, shown->month, shown->day) : std::nullopt;
    const auto next = number ? dayOfJulianDayNumber(*number + 1) : std::nullopt;
    if (!next) return std::nullopt;
    const auto start = dateFromCivilTime(CivilTime{shown->year, shown->month, shown->day}, zoneName());
    const auto end = dateFromCivilTime(*next, zoneName());
    if (!start || !end) return std::nullopt;
    if (msecs < first && msecsOf(*end) > first) return first;
    if (msecs > last && msecsOf(*start) <= last) return last;
    return std::nullopt;
}

std::string DateTimeField::zoneName() const {
    return zone_ ? zone_->id().toStdString() : std::string();
}

QDate DateTimeField::date() const {
    // The day of the calendar every date is written in, in the field's zone, as a day count.
    const auto shown = civilTime(dateOfMsecs(msecs_), zoneName());
    const auto number = shown ? julianDayNumber(shown->year, shown->month, shown->day) : std::nullopt;
    if (!number) return dateTime().date();
    return QDate::fromJulianDay(*number);
}

QTime DateTimeField::time() const {
    const auto shown = civilTime(dateOfMsecs(msecs_), zoneName());
    if (!shown) return dateTime().time();
    return QTime(shown->hour, shown->minute, shown->second, shown->millisecond);
}

QDateTime DateTimeField::compose(QDate date, QTime time) const {
    if (!date.isValid() || !time.isValid()) return {};
    const auto day = dayOfJulianDayNumber(date.toJulianDay());
    if (!day) return {};
    const auto moment = dateFromCivilTime(
        CivilTime{day->year, day->month, day->day, time.hour(), time.minute(), time.second(), time.msec()},
        zoneName());
    if (!moment) return {};
    return momentOf(*moment);
}

QString DateTimeField::shownFormat() const {
    if (parts_ == Parts::time) return format_;
    // A date written with its era has the era as a part of its own.
    const QLocale loc = locale();
    QString format = writtenDateFormat(date(), loc, dateDisplayFormat(loc));
    if (parts_ == Parts::dateAndTime) format += ' ' + timeDisplayFormat(loc);
    return format;
}

DateTimeField::Reading DateTimeField::readText(const QString& typed) const {
    const QLocale loc = locale();
    const QDateTime shown = dateTime();
    const QString dateFormat = dateDisplayFormat(loc);
    const QString timeFormat = timeDisplayFormat(loc);
    const QString text = typed.trimmed();
    if (parts_ == Parts::time) {
        if (auto time = readTypedTime(text, loc, timeFormat)) return {compose(shown.date(), *time)};
        return {std::nullopt, Refusal::noTime};
    }
    // A date alone keeps the time of day.
    if (auto date = readTypedDate(text, loc, dateFormat)) return {compose(*date, shown.time())};
    if (isWrittenAsDate(text, loc, dateFormat)) return {std::nullopt, Refusal::noSuchDay};
    if (parts_ == Parts::date) return {std::nullopt, Refusal::noDate};
    // Otherwise a date, then "T" or spaces, then a time.
    Reading reading{std::nullopt, Refusal::noDate};
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSpace() && !(c == 'T' && text[i - 1].isDigit())) continue;
        const auto date = readTypedDate(text.left(i), loc, dateFormat);
        const auto time = readTypedTime(text.mid(i + 1), loc, timeFormat);
        if (date && time) return {compose(*date, *time)};
        if (time && isWrittenAsDate(text.left(i), loc, dateFormat)) reading.refusal = Refusal::noSuchDay;
        // A date followed by what is no time ("12/16/2026 25:00").
        if (date && reading.refusal == Refusal::noDate) reading.refusal = Refusal::noTime;
    }
    return reading;
}

bool DateTimeField::commit() {
    if (!isTyping()) return true;
    const Reading reading = readText(text());
    if (!reading.moment || !reading.moment->isValid()) {
        showMoment();
        switch (reading.refusal) {
        case Refusal::noSuchDay:
            refuse(QString::fromStdString(localizedString("No such day on the calendar")));
            break;
        case Refusal::noTime:
            refuse(QString::fromStdString(localizedString("Not a time of day")));
            break;
        case Refusal::noDate:
            refuse(QString::fromStdString(localizedString("Not a date")));
            break;
        }
        return false;
    }
    return userSetDateTime(*reading.moment);
}

void DateTimeField::stepAtCursor(int delta) {
    commit();
    // The run of letters or of digits the cursor is in or just after, counted from the start (an era
    // written against the year, "紀元前44", is a run of its own).
    const QString shown = text();
    int part = -1;
    int inRun = 0; // 0 none, 1 letters, 2 digits
    const int cursor = cursorPosition();
    for (int i = 0; i < shown.size() && i <= cursor; ++i) {
        const int run = shown[i].isNumber() ? 2 : shown[i].isLetter() ? 1 : 0;
        if (run && run != inRun) ++part;
        inRun = run;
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

QLabel* DateTimeField::refusalMessage() const {
    return refusal_ && refusal_->isVisible() ? refusal_.data() : nullptr;
}

void DateTimeField::refuse(const QString& why) {
    QWidget* top = window();
    if (!refusal_ || refusal_->parentWidget() != top) {
        delete refusal_.data();
        refusal_ = new QLabel(top);
        refusal_->setObjectName("dateRefusal");
        refusal_->setAttribute(Qt::WA_TransparentForMouseEvents);
        refusal_->setFrameStyle(QFrame::Box | QFrame::Plain);
        refusal_->setMargin(3);
        refusal_->setAutoFillBackground(true);
    }
    // In the field's own look: its font, its text on its background, framed in the text's colour.
    refusal_->setFont(font());
    QPalette look = refusal_->palette();
    look.setColor(QPalette::WindowText, palette().color(QPalette::Text));
    look.setColor(QPalette::Window, palette().color(QPalette::Base));
    refusal_->setPalette(look);
    refusal_->setText(why);
    refusal_->adjustSize();
    // The message follows the field as the page scrolls or the window changes size.
    for (QWidget* w = this; w && w != top; w = w->parentWidget())
        w->installEventFilter(this);
    placeRefusal();
    refusal_->show();
    refusal_->raise();
}

void DateTimeField::placeRefusal() {
    if (!refusal_) return;
    QWidget* top = refusal_->parentWidget();
    const QSize size = refusal_->size();
    constexpr int gap = 6;
    // On the field's row, on its left, or else on the right of the control it is part of (a date
    // picker's calendar button); where neither has room, just below the field (above at the window's end).
    const QRect field(mapTo(top, QPoint(0, 0)), this->size());
    const QWidget* control = parentWidget() && parentWidget() != top ? parentWidget() : this;
    const QRect whole(control->mapTo(top, QPoint(0, 0)), control->size());
    const int row = field.center().y() - size.height() / 2;
    QPoint at(field.left() - gap - size.width(), row);
    if (at.x() < 0) at = QPoint(whole.right() + 1 + gap, row);
    if (at.x() + size.width() > top->width()) {
        at = QPoint(field.left(), field.bottom() + 1 + 2);
        if (at.y() + size.height() > top->height()) at.setY(field.top() - size.height() - 2);
        at.setX(std::clamp(at.x(), 0, std::max(0, top->width() - size.width())));
    }
    refusal_->move(at);
}

void DateTimeField::hideRefusal() {
    if (!refusal_ || refusal_->isHidden()) return;
    refusal_->hide();
    for (QWidget* w = this; w && w != window(); w = w->parentWidget())
        w->removeEventFilter(this);
}

bool DateTimeField::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeRefusal();
        break;
    case QEvent::Hide:
        hideRefusal();
        break;
    default:
        break;
    }
    return QLineEdit::eventFilter(watched, event);
}

void DateTimeField::hideEvent(QHideEvent* event) {
    QLineEdit::hideEvent(event);
    hideRefusal();
}

void DateTimeField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A date refused stays with its note: the key ends here, so that the screen's default action (a
        // picker screen's Done) does not go on with the moment shown before as if it were the one typed.
        if (!commit() && refusalMessage()) {
            event->accept();
            return;
        }
        // Otherwise the key goes on to the screen: its default action takes the moment.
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
