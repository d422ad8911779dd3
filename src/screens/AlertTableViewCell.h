#pragma once
// One upcoming notification in a list: the day as month, day of the month and weekday (or year), the
// time, an icon of its object and its title.

#include <optional>

#include "foundation/Value.h"
#include "platform/LocalNotificationCenter.h"
#include "ui/kit/TableCell.h"

namespace orvella {

class AlertBase;

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

class AlertTableViewCell : public ui::TableCell {
public:
    static constexpr const char* reuseIdentifier = "AlertTableViewCell";
    // The date of a notification that has none: the platform's distant future (year 4001).
    static constexpr Date kDistantFuture{63113904000.0};

    AlertTableViewCell();

    // A cell (reused when the table has one) filled from a pending request.
    static AlertTableViewCell* cellForNotificationRequest(const NotificationRequest& request,
                                                          ui::TableView& tableView);

    // A cell filled from an alert: its start date (weekday within 14 days, else the year), its icon (else
    // its object's picture, else the bell) and its name.
    static AlertTableViewCell* cellForAlert(const AlertBase& alert, ui::TableView& tableView);

    // The date a pending request is listed under: its payload's trigger date; else, for a request with a
    // creation date, that date plus the request's interval; else the distant future.
    static Date rowDate(const NotificationRequest& request);

    // Writes the date labels: weekday when the date is less than `weekdayWindow` seconds ahead of now,
    // else the year (`yearTemplate`).
    void setDate(Date date, double weekdayWindow, const char* yearTemplate, bool dateOnly = false);

    ui::ImageView* iconView = nullptr;
    ui::Label* dayLabel = nullptr;
    ui::Label* dayOfWeekOrYearLabel = nullptr;
    ui::Label* monthLabel = nullptr;
    ui::Label* timeLabel = nullptr;
    ui::Label* titleLabel = nullptr;
};

} // namespace orvella
