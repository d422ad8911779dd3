#pragma once
// A settings row: a translated title on the left, an on/off switch on the right that reports the user's
// flips through a closure.

#include <functional>
#include <optional>
#include <string>

#include "ui/View.h"

namespace orvella {

namespace ui {
class Label;
class Switch;
} // namespace ui

class LabeledSwitch : public View {
public:
    // The label and the switch laid out side by side; the switch shows `isOn`.
    LabeledSwitch(std::optional<std::string> titleKey, bool isOn, QWidget* parent = nullptr);
    // The label and the switch without a key or layout; the switch is off.
    explicit LabeledSwitch(QWidget* parent = nullptr);

    const std::optional<std::string>& titleKey() const { return titleKey_; }
    ui::Label* label() const { return label_; }
    ui::Switch* switch_() const { return switch__; }
    std::function<void(bool)> onChangeFunction;

    // Label text brightest, system font of 20 points; the switch tinted primaryBright when on.
    void applyStyle() override;
    // Label text = the title key's translation.
    void localize();
    // The switch's value-changed action (the owner registers it): calls onChangeFunction with the state.
    void switchTapped();

private:
    std::optional<std::string> titleKey_;
    ui::Label* label_;
    ui::Switch* switch__;
};

} // namespace orvella
