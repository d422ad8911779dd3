#pragma once
// The rows the settings pages are built from: a translated caption with a switch at its right, and a
// caption over a slider. Captions are themed labels whose text is their translation key, so that
// localizeView translates them.

#include <string>

class QVBoxLayout;
class QWidget;

namespace orvella {

class Label;

namespace ui {
class Slider;
class Switch;
} // namespace ui

struct SwitchRow {
    QWidget* row = nullptr;
    Label* label = nullptr;
    ui::Switch* control = nullptr;
};

struct SliderRow {
    QWidget* row = nullptr;
    Label* label = nullptr;
    ui::Slider* control = nullptr;
};

// A caption on its own (a section heading).
Label* addCaption(QVBoxLayout* column, const std::string& titleKey);
// Appends a caption and a switch side by side to the column.
SwitchRow addSwitchRow(QVBoxLayout* column, const std::string& titleKey);
// Appends a caption over a slider of the range to the column.
SliderRow addSliderRow(QVBoxLayout* column, const std::string& titleKey, float minimum, float maximum);

} // namespace orvella
