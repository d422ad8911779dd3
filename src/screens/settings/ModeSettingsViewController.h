#pragma once
// The map mode of the sky view: the planetarium from the observer's place, the whole sky map or the
// free-flying 3D view, one panel each with its name and description. The current mode's panel is marked;
// tapping a panel marks it and switches the sky view (with the mode change's own side effects).

#include <array>

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

namespace ui {
class Button;
class Label;
class View;
} // namespace ui

class ModeSettingsViewController : public SettingsSubScreenViewController {
public:
    ModeSettingsViewController();

    // One panel per mode; each panel's tag (and its button's) is the mode's raw value.
    ui::View* planetariumView = nullptr;
    ui::View* wholeView = nullptr;
    ui::View* threeDView = nullptr;
    ui::Label* planetariumLabel = nullptr;
    ui::Label* wholeLabel = nullptr;
    ui::Label* threeDLabel = nullptr;

    // The panels in tag order.
    std::array<ui::View*, 3> panels() const { return {planetariumView, wholeView, threeDView}; }
    // The tag a panel or its button carries (-1 for anything else).
    static int tagOf(const QWidget* widget);

    // The title "Mode" and the panels' texts.
    void localize() override;
    // The panels' texts, then the current mode's panel marked.
    void update() override;
    // Marks the panel with the tag (background "282836ff"); the others are clear.
    void selectButtonWithTag(int tag);
    // Marks the sender's panel and switches the sky view: tag 2 3D, 1 whole sky map, any other the
    // planetarium.
    void buttonTapped(const QWidget& sender);

protected:
    QWidget* makeContentView() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
