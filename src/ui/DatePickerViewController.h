#pragma once
// A screen to pick a date and time; "Done" hands the screen back to its presenter through the
// completion, which reads the chosen `date`.

#include <functional>
#include <optional>

#include "foundation/Value.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class Button;
class DatePicker;
} // namespace ui

class DatePickerViewController : public ui::ViewController {
public:
    using Completion = std::function<void(DatePickerViewController&)>;

    DatePickerViewController(Date date, Completion completion);

    std::optional<Date> date;
    Completion completion;
    ui::DatePicker* datePicker() const { return datePicker_; }
    ui::Button* doneButton() const { return doneButton_; }

    // The picker's change: `date` follows it.
    void dateChanged(ui::DatePicker& picker);
    // Queues the completion on the main queue, then closes the screen; a typed date the picker refuses
    // keeps the screen open with the picker's note instead.
    void doneTapped();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    ui::DatePicker* datePicker_ = nullptr;
    ui::Button* doneButton_ = nullptr;
};

} // namespace orvella
