#pragma once
// The sky's displayed time: whether the time panel is shown, whether the sky follows the clock, the date
// and the time of day (in the device's time zone or in Greenwich time) and the Julian date. The screen
// keeps no time of its own: it reads and writes the one sky view, which saves its time with its other
// settings. While shown it refreshes every second.

#include <memory>

#include "foundation/Value.h"
#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Label;
class Timer;

namespace ui {
class DatePicker;
class Switch;
} // namespace ui

class TimeSettingsViewController : public SettingsSubScreenViewController {
public:
    TimeSettingsViewController();
    ~TimeSettingsViewController() override;

    ui::Switch* timeScrollSwitch = nullptr;
    ui::Switch* useCurrentTimeSwitch = nullptr;
    Label* julianDateLabel = nullptr;
    ui::Switch* useGMTSwitch = nullptr;
    ui::DatePicker* timePicker = nullptr;
    ui::DatePicker* datePicker = nullptr;
    std::shared_ptr<Timer> timer;

    // Shows the date in both pickers and the sky view's Julian date ("JD" and six decimals in the user's
    // locale) in the label.
    void useDateWithDate(Date date);
    // Shows or hides the sky view's time panel.
    void switchTimeScroll();
    // On: the sky jumps to now and follows the clock; off: the sky stays at its current instant.
    void switchUseCurrentTimeWithSw(ui::Switch& sw);
    // A picker's change: the sky stops following the clock and moves to the picked instant.
    void dateChangedWithPicker(ui::DatePicker& picker);
    // Shows the pickers in Greenwich time or in the device's time zone (the same instant either way).
    void useGMTChangedWithSender(ui::Switch& sender);

    // "JD" and the Julian date with six decimals in the user's locale.
    static std::string julianDateText(double julianDate);

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};

} // namespace orvella
