#pragma once
// Sound: the interface's sound effects on or off.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Label;

namespace ui {
class Switch;
}

class SoundSettingsViewController : public SettingsSubScreenViewController {
public:
    SoundSettingsViewController();

    Label* soundLabel = nullptr;
    ui::Switch* soundSwitch = nullptr;

    // The sound flag follows the switch; the next sound effect obeys it.
    void switchTappedWithSender(ui::Switch& sender);

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
