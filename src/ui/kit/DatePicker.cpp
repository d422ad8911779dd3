#include "ui/kit/DatePicker.h"

#include <cmath>

#include <QDateTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

namespace orvella::ui {

namespace {
// Seconds between the Unix epoch and the platform's reference date, 2001-01-01 00:00:00 UTC.
constexpr double kReferenceDateUnixSeconds = 978307200.0;
} // namespace

DatePicker::DatePicker(QWidget* parent) : QWidget(parent), edit_(new QDateTimeEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setCalendarPopup(true);
    edit_->setTimeSpec(Qt::LocalTime);
    edit_->setDisplayFormat("yyyy-MM-dd HH:mm");
    connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingInCode_) sendActions(ControlEvent::valueChanged);
    });
}

Date DatePicker::date() const {
    double ms = double(edit_->dateTime().toMSecsSinceEpoch());
    return Date{ms / 1000.0 - kReferenceDateUnixSeconds};
}

void DatePicker::setDate(Date date) {
    double ms = std::round((date.secondsSinceReferenceDate + kReferenceDateUnixSeconds) * 1000.0);
    settingInCode_ = true;
    edit_->setDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms), greenwich_ ? Qt::UTC : Qt::LocalTime));
    settingInCode_ = false;
}

void DatePicker::setGreenwichTime(bool on) {
    const Date shown = date();
    greenwich_ = on;
    settingInCode_ = true;
    edit_->setTimeSpec(on ? Qt::UTC : Qt::LocalTime);
    settingInCode_ = false;
    setDate(shown);
}

void DatePicker::setMode(Mode mode) {
    mode_ = mode;
    switch (mode) {
    case Mode::time:
        edit_->setDisplayFormat("HH:mm");
        break;
    case Mode::date:
        edit_->setDisplayFormat("yyyy-MM-dd");
        break;
    case Mode::dateAndTime:
        edit_->setDisplayFormat("yyyy-MM-dd HH:mm");
        break;
    }
}

void DatePicker::setTextColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    edit_->setPalette(p);
}

} // namespace orvella::ui

namespace orvella::ui {

void DatePicker::setFieldColor(const QColor& color) {
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    edit_->setPalette(p);
}

} // namespace orvella::ui
