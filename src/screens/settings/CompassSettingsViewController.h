#pragma once
// Compass: whether the sky follows the device's orientation, the orientation tracker's mode, the
// compass's heading accuracy once a second where a sensor reports it, and a note on the compass. Without a
// magnetometer the switch speaks of the accelerometer and nothing about heading accuracy is shown.

#include <memory>
#include <optional>
#include <string>

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Timer;

namespace ui {
class Label;
class SegmentedControl;
class Switch;
} // namespace ui

class CompassSettingsViewController : public SettingsSubScreenViewController {
public:
    CompassSettingsViewController();
    ~CompassSettingsViewController() override;

    // The switch's caption; its text is a translation key ("Compass", or "Accelerometer").
    ui::Label* compassLabel = nullptr;
    ui::Switch* compassSwitch = nullptr;
    ui::SegmentedControl* compassModeControl = nullptr;
    ui::Label* accuracyTitleLabel = nullptr;
    ui::Label* noteView = nullptr;
    ui::Label* accuracyLabel = nullptr;
    std::shared_ptr<Timer> timer;

    // The sky view follows the device's orientation, or stops following it, from its next frame.
    void switchCompass(ui::Switch& sender);
    // The tracking mode: segment 0 high, 1 low.
    void switchMode(ui::SegmentedControl& sender);

    // "%.1f°" of the accuracy in degrees; -1.0° when there is none.
    static std::string accuracyText(std::optional<double> degrees);

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::string compassKey_ = "Compass";
};

} // namespace orvella
