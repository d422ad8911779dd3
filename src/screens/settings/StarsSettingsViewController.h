#pragma once
// How faint the sky's stars go and whether they carry names. The controls edit the one sky view's
// fields directly; the sky view saves them when the application resigns active.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

namespace ui {
class Slider;
class Switch;
} // namespace ui

class StarsSettingsViewController : public SettingsSubScreenViewController {
public:
    StarsSettingsViewController();

    ui::Switch* starLabelsSwitch = nullptr;
    // Magnitudes added to the limit the sky view derives from the field of view.
    ui::Slider* starsSlider = nullptr;

    void localize() override;
    void update() override;
    void slideLimitingMagnitude(ui::Slider& slider);
    void switchStarLabels(ui::Switch& sender);

    // The slider's range, magnitudes.
    static constexpr float kMinimumOffset = -3;
    static constexpr float kMaximumOffset = 4;

protected:
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
