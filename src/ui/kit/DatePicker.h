#pragma once
// A date and time picker. A user's change sends valueChanged; setting the date in code sends nothing.

#include <QWidget>

#include "foundation/Value.h"
#include "ui/kit/Control.h"

class QDateTimeEdit;

namespace orvella::ui {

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

    void setTextColor(const QColor& color);
    // The editor's field and button colour.
    void setFieldColor(const QColor& color);

    // The editor the user types into.
    QDateTimeEdit* editor() const { return edit_; }

private:
    QDateTimeEdit* edit_;
    Mode mode_ = Mode::dateAndTime;
    bool settingInCode_ = false;
    bool greenwich_ = false;
};

} // namespace orvella::ui
