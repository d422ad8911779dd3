#pragma once
// Night vision: the brightness of the whole window (a slider from 0.2 to 1) and the red palette.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Label;

namespace ui {
class Slider;
class Switch;
} // namespace ui

class NightVisionViewController : public SettingsSubScreenViewController {
public:
    NightVisionViewController();

    Label* brightnessLabel = nullptr;
    Label* redLabel = nullptr;
    ui::Slider* brightnessSlider = nullptr;
    ui::Switch* redSwitch = nullptr;

    // The red palette on or off: every open screen and the sky recolour at once.
    void switchRedWithSender(ui::Switch& sender);
    // Every move of the slider dims or brightens the window at once.
    void slideBrightnessWithSender(ui::Slider& sender);

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
