#pragma once
// A row of a settings page whose switches and segmented controls take the palette's tint (red in night
// vision), like the rows of SettingsRows.h, for rows that lay out more than a caption and one control.

#include <vector>

#include "ui/View.h"

namespace orvella {

namespace ui {
class SegmentedControl;
class Switch;
} // namespace ui

class TintedRow : public View {
public:
    explicit TintedRow(QWidget* parent = nullptr) : View(parent) {}

    // Tints the switch now and on every style change.
    void addTinted(ui::Switch* control);
    void addTinted(ui::SegmentedControl* control);
    void applyStyle() override;

private:
    std::vector<ui::Switch*> switches_;
    std::vector<ui::SegmentedControl*> segments_;
};

} // namespace orvella
