#pragma once
// Accessibility: large fonts for the sky's labels.

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Label;

namespace ui {
class StackView;
class Switch;
} // namespace ui

class AccessibilityViewController : public SettingsSubScreenViewController {
public:
    AccessibilityViewController();

    ui::StackView* mainStackView = nullptr;
    ui::StackView* largeFontsRow = nullptr;
    Label* largeFontsLabel = nullptr;
    ui::Switch* largeFontsSwitch = nullptr;

    // Large fonts on (labels 1.5 times larger) or off (exactly 1); the sky's labels follow at the next frame.
    void toggleLargeFontsWithSender(ui::Switch& sender);

    void localize() override;
    void update() override;

protected:
    // The view is built here in code: one centred column, at most 400 points wide, holding the row.
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
