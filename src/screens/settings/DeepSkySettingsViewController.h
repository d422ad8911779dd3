#pragma once
// How faint the sky's deep-sky objects go and how they are drawn: as symbols, as pictures, with names.
// The controls edit the one sky view's fields directly; the sky view saves them when the application
// resigns active.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

namespace ui {
class Slider;
class Switch;
} // namespace ui

class DeepSkySettingsViewController : public SettingsSubScreenViewController {
public:
    DeepSkySettingsViewController();

    // Magnitudes added to the limit the sky view derives from the field of view.
    ui::Slider* limitingMagnitudeSlider = nullptr;
    ui::Switch* symbolSwitch = nullptr;
    ui::Switch* pictureSwitch = nullptr;
    ui::Switch* namesSwitch = nullptr;

    void localize() override;
    void update() override;

    // The slider's range, magnitudes.
    static constexpr float kMinimumOffset = -4;
    static constexpr float kMaximumOffset = 4;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
