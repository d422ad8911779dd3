/*
 * Builds the settings rows. Each row is a ControlRow widget holding a caption and one control,
 * side by side for a switch and stacked for a slider, and is then appended to the caller's column.
 * The row keeps a pointer to its control so that applyStyle can recolour it with the current
 * palette. Every widget is parented to the column's parent widget.
 */
#include "screens/settings/SettingsRows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/Styles.h"
#include "ui/Label.h"
#include "ui/QtConversion.h"
#include "ui/View.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// A row whose control takes the palette's tint (red in night vision).
class ControlRow : public View {
public:
    explicit ControlRow(QWidget* parent) : View(parent) {}
    ui::Switch* switchControl = nullptr;
    ui::Slider* sliderControl = nullptr;
    // Sets the switch's on tint or the slider's filled track to primaryBright; only the control
    // the row actually holds is touched.
    void applyStyle() override {
        const QColor tint = toQColor(currentStyle().primaryBright);
        if (switchControl) switchControl->setOnTintColor(tint);
        if (sliderControl) sliderControl->setMinimumTrackTintColor(tint);
    }
};

Label* caption(const std::string& titleKey, QWidget* parent) {
    // The label is created with the key as its text; translation happens later, for example
    // through localizeView.
    auto* label = new Label(titleKey, parent);
    QFont font = label->font();
    font.setPointSizeF(15);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

Label* addCaption(QVBoxLayout* column, const std::string& titleKey) {
    // The column must already be installed on a widget, because that widget becomes the caption's
    // parent.
    auto* label = caption(titleKey, column->parentWidget());
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    column->addWidget(label);
    return label;
}

SwitchRow addSwitchRow(QVBoxLayout* column, const std::string& titleKey) {
    SwitchRow r;
    auto* row = new ControlRow(column->parentWidget());
    r.row = row;
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    r.label = caption(titleKey, r.row);
    r.control = new ui::Switch(r.row);
    // Storing the switch in the row is what lets applyStyle tint it.
    row->switchControl = r.control;
    // A stretch of 1 on the caption pushes the switch to the row's right edge.
    line->addWidget(r.label, 1);
    line->addWidget(r.control, 0);
    column->addWidget(r.row);
    return r;
}

SliderRow addSliderRow(QVBoxLayout* column, const std::string& titleKey, float minimum, float maximum) {
    SliderRow r;
    auto* row = new ControlRow(column->parentWidget());
    r.row = row;
    auto* stack = new QVBoxLayout(r.row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    r.label = caption(titleKey, r.row);
    r.control = new ui::Slider(r.row);
    // Sets the slider's range; for example, the night-vision page passes
    // WindowBrightness::kMinimum and 1.
    r.control->setMinimumValue(minimum);
    r.control->setMaximumValue(maximum);
    row->sliderControl = r.control;
    stack->addWidget(r.label);
    stack->addWidget(r.control);
    column->addWidget(r.row);
    return r;
}

} // namespace orvella
