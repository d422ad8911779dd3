/*
 * Remembers every switch and segmented control added to the row. Each one is tinted with the
 * style's bright primary colour when it is added, and again on every applyStyle call.
 */
#include "screens/settings/TintedRow.h"

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Switch.h"

namespace orvella {

void TintedRow::addTinted(ui::Switch* control) {
    switches_.push_back(control);
    control->setOnTintColor(toQColor(currentStyle().primaryBright));
}

void TintedRow::addTinted(ui::SegmentedControl* control) {
    segments_.push_back(control);
    control->setTintColor(toQColor(currentStyle().primaryBright));
}

void TintedRow::applyStyle() {
    // The colour is read once per call, so all remembered controls take the same new tint.
    const QColor tint = toQColor(currentStyle().primaryBright);
    for (ui::Switch* control : switches_)
        control->setOnTintColor(tint);
    for (ui::SegmentedControl* control : segments_)
        control->setTintColor(tint);
}

} // namespace orvella
