#include "ui/kit/DatePicker.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QScreen>
#include <QTimeZone>
#include <QToolButton>

#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/MonthCalendar.h"

namespace orvella::ui {

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), edit_(new DateTimeField(this)), calendarButton_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(calendarButton_);
    setFocusProxy(edit_);
    edit_->edited = [this] { sendActions(ControlEvent::valueChanged); };
    calendarButton_->setText("▾");
    calendarButton_->setToolTip(QString::fromStdString(localizedString("Calendar")));
    calendarButton_->setAccessibleName(calendarButton_->toolTip());
    calendarButton_->setAutoRaise(true);
    calendarButton_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(calendarButton_, &QToolButton::clicked, this, [this] { showCalendar(); });
    setMode(Mode::dateAndTime);
}

Date DatePicker::date() const {
    double ms = double(edit_->dateTime().toMSecsSinceEpoch());
    return Date{ms / 1000.0 - kUnixSecondsAtReferenceDate};
}

void DatePicker::setDate(Date date) {
    double ms = std::round((date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate) * 1000.0);
    edit_->setDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC));
}

void DatePicker::setGreenwichTime(bool on) {
    greenwich_ = on;
    setTimeZone(on ? "UTC" : "");
}

void DatePicker::setTimeZone(const std::string& zone) {
    if (zone.empty()) return edit_->setTimeZone(std::nullopt);
    QTimeZone named(QByteArray::fromStdString(zone));
    edit_->setTimeZone(named.isValid() ? std::optional<QTimeZone>(named) : std::nullopt);
}

void DatePicker::setMode(Mode mode) {
    mode_ = mode;
    switch (mode) {
    case Mode::time:
        edit_->setParts(DateTimeField::Parts::time);
        break;
    case Mode::date:
        edit_->setParts(DateTimeField::Parts::date);
        break;
    case Mode::dateAndTime:
        edit_->setParts(DateTimeField::Parts::dateAndTime);
        break;
    }
    calendarButton_->setVisible(mode != Mode::time);
}

MonthCalendar* DatePicker::calendar() const {
    return calendar_ && calendar_->isVisible() ? calendar_ : nullptr;
}

void DatePicker::showCalendar() {
    edit_->commit();
    if (!calendar_) {
        calendar_ = new MonthCalendar(this);
        calendar_->setWindowFlags(Qt::Popup);
        // The chosen day keeps the time of day.
        calendar_->chosen = [this](std::int64_t day) {
            calendar_->hide();
            edit_->userSetDateTime(edit_->withDate(QDate::fromJulianDay(day)));
        };
    }
    calendar_->setLocale(edit_->locale());
    calendar_->setSelectedDay(edit_->date().toJulianDay());
    calendar_->adjustSize();
    // Below the field, or above it, within the screen; under its button: from the field's left end, or
    // where the field is wider than the calendar, ending at the button's right edge.
    QPoint at = mapToGlobal(QPoint(0, height()));
    const int buttonRight = calendarButton_->mapToGlobal(QPoint(calendarButton_->width(), 0)).x();
    at.setX(std::max(at.x(), buttonRight - calendar_->width()));
    if (const QScreen* shownOn = screen()) {
        const QRect room = shownOn->availableGeometry();
        const QSize size = calendar_->size();
        if (at.y() + size.height() > room.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
        at.setY(std::max(at.y(), room.top()));
    }
    calendar_->move(at);
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void DatePicker::setTextColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    edit_->setPalette(p);
    QPalette b = calendarButton_->palette();
    b.setColor(QPalette::ButtonText, color);
    calendarButton_->setPalette(b);
}

void DatePicker::setFieldColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    edit_->setPalette(p);
    QPalette b = calendarButton_->palette();
    b.setColor(QPalette::Button, color);
    calendarButton_->setPalette(b);
}

} // namespace orvella::ui
