#pragma once
// Units: the measurement system of distances, speeds and masses (the device's region's, metric or U.S.
// customary), stored under "measurementSystem" at the moment of the choice.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

namespace ui {
class Button;
class View;
} // namespace ui

class UnitsSettingsViewController : public SettingsSubScreenViewController {
public:
    UnitsSettingsViewController();

    ui::Button* systemButton = nullptr;
    ui::Button* metricButton = nullptr;
    ui::Button* usButton = nullptr;
    ui::View* buttonContainer = nullptr;

    // Highlights the button (bold title on the fixed medium colour) and dims the other two; stores nothing.
    void selectWithButton(ui::Button* button);
    // Highlights the button and stores its choice: "metric", "usCustomary", or no key for the system's.
    void buttonTappedWithButton(ui::Button* button);

    void localize() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
