#pragma once
// A date and time picker: a field that shows the moment in the locale's short date and/or time and
// takes typing (DateTimeField), and for dates a button that opens a calendar of the days the field
// writes (MonthCalendar). A user's change sends valueChanged; setting the date in code sends nothing.
// Every date and time input of the program is one of these, so they all read typing the same way.

#include <optional>
#include <string>

#include <QWidget>

#include "foundation/Value.h"
#include "ui/kit/Control.h"

class QToolButton;

namespace orvella::ui {

class DateTimeField;
class MonthCalendar;

class DatePicker : public QWidget, public Control {
public:
    // The toolkit's target-action (not QWidget's QAction list).
    using Control::addAction;

    enum class Mode { time, date, dateAndTime };

    explicit DatePicker(QWidget* parent = nullptr);

    Date date() const;
    void setDate(Date date);

    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // Shows the date in Greenwich time (offset zero) instead of the device's time zone; the instant
    // shown stays the same.
    void setGreenwichTime(bool on);
    bool greenwichTime() const { return greenwich_; }
    // Shows the date in the named zone ("Europe/Berlin", "UTC"); "" is the device's time zone.
    void setTimeZone(const std::string& zone);

    void setTextColor(const QColor& color);
    // The editor's field and button colour.
    void setFieldColor(const QColor& color);

    // The field the user types into.
    DateTimeField* editor() const { return edit_; }
    // The button that opens the calendar (hidden for times of day).
    QToolButton* calendarButton() const { return calendarButton_; }
    // The open calendar, nothing while it is closed.
    MonthCalendar* calendar() const;
    void showCalendar();

private:
    DateTimeField* edit_;
    QToolButton* calendarButton_;
    MonthCalendar* calendar_ = nullptr;
    Mode mode_ = Mode::dateAndTime;
    bool greenwich_ = false;
};

} // namespace orvella::ui
