#include "ui/kit/DatePicker.h"

#include <cmath>

#include <QCalendar>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QTimeZone>
#include <QToolButton>

#include "foundation/Localization.h"
#include "ui/kit/DateTimeField.h"

namespace orvella::ui {

namespace {
// Seconds between the Unix epoch and the platform's reference date, 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateUnixSeconds = 978307200.0;
} // namespace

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
    return Date{ms / 1000.0 - kReferenceDateUnixSeconds};
}

void DatePicker::setDate(Date date) {
    double ms = std::round((date.secondsSinceReferenceDate + kReferenceDateUnixSeconds) * 1000.0);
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

QCalendarWidget* DatePicker::calendar() const {
    return calendar_ && calendar_->isVisible() ? calendar_ : nullptr;
}

void DatePicker::showCalendar() {
    edit_->commit();
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        // The chosen day keeps the time of day.
        QObject::connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) {
            calendar_->hide();
            edit_->userSetDateTime(edit_->withDate(day));
        });
        QObject::connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
            calendar_->hide();
            edit_->userSetDateTime(edit_->withDate(day));
        });
    }
    calendar_->setLocale(edit_->locale());
    // A day before the Gregorian reform (1582 October 15, day 2299161) is laid out on the Julian
    // calendar, as the field writes it.
    const QDate shown = edit_->date();
    calendar_->setCalendar(
        QCalendar(shown.toJulianDay() < 2299161 ? QCalendar::System::Julian : QCalendar::System::Gregorian));
    calendar_->setSelectedDate(shown);
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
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
