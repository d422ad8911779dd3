#include "ui/Button.h"

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/ViewHelpers.h"

namespace orvella {

Button::Button(QWidget* parent) : ui::Button(parent) {}

void Button::applyStyle() {
    AppStyle style = currentStyle();
    setTintColor(toQColor(style.neutralBright));
    setTitleColor(toQColor(style.neutralBright), ui::ControlState::normal);
}

void Button::didMoveToWindow() {
    observeStyle([this] { applyStyle(); });
}

CheckButton::CheckButton(QWidget* parent) : Button(parent) {}

void CheckButton::applyStyle() {
    AppStyle style = currentStyle();
    setTitleColor(toQColor(style.primaryBright), ui::ControlState::normal);
    setTintColor(toQColor(style.primaryBright));
}

TimeControlButton::TimeControlButton(QWidget* parent) : Button(parent) {}

void TimeControlButton::setActive(bool active) {
    active_ = active;
    applyStyle();
}

void TimeControlButton::applyStyle() {
    AppStyle style = currentStyle();
    setBackgroundColor(active_ ? std::optional<QColor>(toQColor(style.primaryBright)) : std::nullopt);
    setTintColor(toQColor(active_ ? style.neutralDarkest : style.neutralBright));
}

MainScreenButton::MainScreenButton(QWidget* parent) : Button(parent) {}

void MainScreenButton::setIsOn(bool on) {
    isOn_ = on;
    applyStyle();
}

void MainScreenButton::applyStyle() {
    AppStyle style = currentStyle();
    setCornerRadius(this, 22.5);
    setBorderWidth(this, 2);
    setBorderColor(this, style.primaryBright);
    setShadowRadius(this, 10);
    setShadowOpacity(this, 1.0f);
    setBackgroundColor(toQColor(style.primaryDark));
    setTintColor(toQColor(isOn_ ? style.primaryBright : style.primaryMedium));
}

} // namespace orvella
