#include "screens/AlertTableViewCell.h"

#include <memory>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/ZoneNote.h"
#include "events/AlertBase.h"
#include "events/AlertInfo.h"
#include "foundation/Calendar.h"
#include "foundation/Time.h"
#include "screens/AlmanacPictures.h"
#include "sky/AppImage.h"
#include "sky/CelestialObject.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

namespace orvella {

namespace {

constexpr double kHalfYear = 15724800; // 182 days in seconds
constexpr double kTwoWeeks = 1209600;  // 14 days in seconds

std::string formatted(Date date, const char* skeleton) {
    return templateDateFormatter(skeleton)->string(date);
}

} // namespace

AlertTableViewCell::AlertTableViewCell()
    : ui::TableCell(ui::CellStyle::defaultStyle, std::string(reuseIdentifier)) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(10);
    auto* day = new QVBoxLayout();
    day->setSpacing(0);
    monthLabel = new ui::Label(contentView());
    dayLabel = new ui::Label(contentView());
    dayOfWeekOrYearLabel = new ui::Label(contentView());
    for (auto* label : {monthLabel, dayLabel, dayOfWeekOrYearLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(52);
        label->setTextColor(QColor(211, 211, 211));
        day->addWidget(label);
    }
    QFont big = dayLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    dayLabel->setFont(big);
    row->addLayout(day);
    iconView = new ui::ImageView(QImage(), contentView());
    iconView->setFixedSize(60, 60);
    row->addWidget(iconView);
    auto* text = new QVBoxLayout();
    titleLabel = new ui::Label(contentView());
    titleLabel->setWordWrap(true);
    titleLabel->setTextColor(QColor(255, 255, 255));
    timeLabel = new ui::Label(contentView());
    timeLabel->setTextColor(QColor(211, 211, 211));
    text->addWidget(titleLabel);
    text->addWidget(timeLabel);
    row->addLayout(text, 1);
    contentLayout()->addLayout(row);
}

Date AlertTableViewCell::rowDate(const NotificationRequest& request) {
    const AlertInfo info = AlertInfo::fromContent(request.content);
    if (info.triggerDate) return *info.triggerDate;
    // Every request here fires after an interval.
    if (info.creationDate) return Date{info.creationDate->secondsSinceReferenceDate + request.timeInterval};
    return kDistantFuture;
}

void AlertTableViewCell::setDate(Date date, double weekdayWindow, const char* yearTemplate, bool dateOnly) {
    monthLabel->setText(formatted(date, "MMM"));
    dayLabel->setText(formatted(date, "dd"));
    const bool soon = date.secondsSinceReferenceDate - now().secondsSinceReferenceDate < weekdayWindow;
    dayOfWeekOrYearLabel->setText(formatted(date, soon ? "EEE" : yearTemplate));
    // An event known to the day only has no time of day to show (its notification's hour is the
    // clock's, not the event's). The computer's local time, with its zone named when the observer's
    // place lies in another.
    const auto observer = Location::current();
    std::string time = dateOnly ? std::string() : formatted(date, "jmm");
    if (observer) time = withZoneNote(std::move(time), *observer, date);
    timeLabel->setText(time.empty() ? time : time + " ");
}

AlertTableViewCell* AlertTableViewCell::cellForNotificationRequest(const NotificationRequest& request,
                                                                   ui::TableView& tableView) {
    auto* cell = dynamic_cast<AlertTableViewCell*>(tableView.dequeueReusableCell(reuseIdentifier));
    if (!cell) cell = new AlertTableViewCell();
    const AlertInfo info = AlertInfo::fromContent(request.content);
    const Date date = rowDate(request);
    cell->setDate(date, kHalfYear, "yyyy", info.dateOnly);

    QImage icon;
    if (info.thumbnail) {
        icon = almanac::imageFromPicture(applicationImage(*info.thumbnail));
    } else if (auto target = CelestialObject::findByUniqueId(info.targetId)) {
        PicturePtr picture = target->bundleThumbnail();
        if (!picture) picture = target->categoryThumbnail();
        if (!picture) {
            const double t = julianDate(date);
            auto location = Location::current();
            picture = target->renderImage(true, Vec2d(60, 60), observerPositionAtTime(*location, t),
                                          location->zenithAtTime(t), t);
        }
        icon = almanac::imageFromPicture(picture);
    }
    cell->iconView->setImage(icon);
    // A reused row must not keep the title of the request it showed before.
    cell->titleLabel->setText(info.name.value_or(""));
    return cell;
}

AlertTableViewCell* AlertTableViewCell::cellForAlert(const AlertBase& alert, ui::TableView& tableView) {
    auto* cell = dynamic_cast<AlertTableViewCell*>(tableView.dequeueReusableCell(reuseIdentifier));
    if (!cell) cell = new AlertTableViewCell();
    const Date date = alert.startDate();
    cell->setDate(date, kTwoWeeks, "yyyy", alert.dateOnly());
    QImage icon = almanac::imageFromPicture(alert.icon());
    if (icon.isNull()) {
        if (auto target = CelestialObject::findByUniqueId(alert.targetId())) {
            const double t = julianDate(date);
            auto location = Location::current();
            icon = almanac::imageFromPicture(target->renderImage(
                false, Vec2d(60, 60), observerPositionAtTime(*location, t), location->zenithAtTime(t), t));
        }
    }
    if (icon.isNull()) icon = almanac::imageFromPicture(applicationImage("bell-outline"));
    cell->iconView->setImage(icon);
    cell->titleLabel->setText(alert.name());
    return cell;
}

} // namespace orvella
