#pragma once
// The panel over the sky that sets and runs the sky's time: six fields (year to second), one selected;
// step the selected field by one calendar unit, run time forwards or backwards at the field's speed,
// stop (which also leaves the lock), or lock the sky to the clock. A date field and a time field take a
// typed moment, as the date pickers everywhere do. The fields show the computer's local time (the system's
// zone rules); when the observer's place lies in another zone, the panel names the computer's zone. It
// refreshes itself every 0.25 s while it is on screen.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "foundation/Calendar.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class SkyClock;
class TimeControlComponentView;
class TimeControlButton;
class MainScreenButton;
class DateFormatter;
namespace ui {
class Label;
class Button;
class DatePicker;
} // namespace ui

class TimeControlViewController : public ui::ViewController {
public:
    enum class Field : int { year = 0, month = 1, day = 2, hour = 3, minute = 4, second = 5 };
    static constexpr std::array<Field, 6> allFields{Field::year, Field::month,  Field::day,
                                                    Field::hour, Field::minute, Field::second};
    static std::optional<Field> fieldFromRaw(int raw);
    // The field's date pattern, play speed (days of sky time per second) and calendar unit.
    static const char* pattern(Field field);
    static double playSpeed(Field field);
    static CalendarUnit unit(Field field);

    explicit TimeControlViewController(std::shared_ptr<SkyClock> clock);
    ~TimeControlViewController() override;

    // The main screen's time button, deselected when stepping or playing leaves the lock.
    QPointer<MainScreenButton> nowButton;
    // Closes the panel (the sky view's toggle).
    std::function<void()> closeAction;
    // The time zone of the calendar ("" = the user's).
    std::string timeZone;

    Field field() const { return field_; }
    void selectField(Field field);
    void stepWithDelta(int delta);
    void playForward();
    void playBackward();
    void stop();
    void lock();
    // A moment typed into the date or time field: the sky goes there and leaves the lock.
    void dateChangedWithPicker(ui::DatePicker& picker);
    void close();
    void updateGUI();
    void localize();

    const std::vector<ui::Label*>& labels() const { return labels_; }
    const std::vector<TimeControlComponentView*>& containers() const { return containers_; }
    ui::Button* lockButton = nullptr;
    // The computer's zone ("CET", "UTC+5"), shown only when the observer's place lies in another zone.
    ui::Label* zoneLabel = nullptr;
    TimeControlButton* rewindButton = nullptr;
    TimeControlButton* fastForwardButton = nullptr;
    // The typed date and time of day, in the panel's zone.
    ui::DatePicker* datePicker = nullptr;
    ui::DatePicker* timePicker = nullptr;
    ui::Button* stopButton = nullptr;
    const std::shared_ptr<Timer>& timer() const { return timer_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void setupStyle();
    void setupFormatters();
    void startTimer();
    void stopTimer();
    void setNowButtonSelected(bool selected);

    std::shared_ptr<SkyClock> clock_;
    Field field_ = Field::hour;
    std::vector<std::unique_ptr<DateFormatter>> formatters_;
    std::vector<TimeControlComponentView*> containers_;
    std::vector<ui::Label*> labels_;
    std::shared_ptr<Timer> timer_;
    ObserverToken styleObserver_;
};

} // namespace orvella
