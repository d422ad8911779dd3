#pragma once
// Whether the planets carry names. The switch edits the one sky view's field directly; the sky view saves
// it when the application resigns active.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Label;

namespace ui {
class Switch;
} // namespace ui

class PlanetSettingsViewController : public SettingsSubScreenViewController {
public:
    PlanetSettingsViewController();

    Label* appearanceTitle = nullptr;
    ui::Switch* labelsSwitch = nullptr;
    Label* planetNamesLabel = nullptr;

    void localize() override;
    void update() override;
    void switchPlanetLabels(ui::Switch& sender);

protected:
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
