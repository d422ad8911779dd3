#pragma once
// The themed buttons: the plain one (neutral tint and title), the check button, the time-control button
// and the main screen's round button.

#include "ui/StyleObserver.h"
#include "ui/kit/Button.h"

namespace orvella {

class Button : public ui::Button, protected StyleObserver {
public:
    explicit Button(QWidget* parent = nullptr);

    // Tint and normal title colour: neutralBright.
    virtual void applyStyle();

protected:
    void didMoveToWindow() override;
};

// A check button: title and tint in primaryBright.
class CheckButton : public Button {
public:
    explicit CheckButton(QWidget* parent = nullptr);
    bool checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    void applyStyle() override;

private:
    bool checked_ = false;
};

// A time-control button: filled with primaryBright while active.
class TimeControlButton : public Button {
public:
    explicit TimeControlButton(QWidget* parent = nullptr);
    bool active() const { return active_; }
    // Stores the flag and applies the style at once.
    void setActive(bool active);
    void applyStyle() override;

private:
    bool active_ = false;
};

// The main screen's round tab button: primaryBright tint while on, primaryMedium while off.
class MainScreenButton : public Button {
public:
    explicit MainScreenButton(QWidget* parent = nullptr);
    bool isOn() const { return isOn_; }
    // Stores the flag and applies the style at once.
    void setIsOn(bool on);
    void applyStyle() override;

private:
    bool isOn_ = true;
};

} // namespace orvella
