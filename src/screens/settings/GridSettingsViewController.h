#pragma once
// The coordinate grids, the ecliptic line and the Telrad finder circles, one switch row each. The grid
// and line rows edit the one sky view's fields (saved by the sky view when the application resigns
// active); the Telrad row edits the sky view's renderer options, which nothing saves, so it is off at
// every start.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class LabeledSwitch;

namespace ui {
class StackView;
}

class GridSettingsViewController : public SettingsSubScreenViewController {
public:
    GridSettingsViewController();

    LabeledSwitch* celestialGridSwitch = nullptr;
    LabeledSwitch* eclipticGridSwitch = nullptr;
    LabeledSwitch* galacticGridSwitch = nullptr;
    LabeledSwitch* altazGridSwitch = nullptr;
    LabeledSwitch* eclipticSwitch = nullptr;
    LabeledSwitch* telradSwitch = nullptr;
    ui::StackView* switchStack = nullptr;

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
