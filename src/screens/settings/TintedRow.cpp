#include "screens/settings/TintedRow.h"

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Switch.h"

namespace orvella {

void TintedRow::addTinted(ui::Switch* control) {
    switches_.push_back(control);
    control->setOnTintColor(toQColor(currentStyle().primaryBright));
}

void TintedRow::applyStyle() {
    const QColor tint = toQColor(currentStyle().primaryBright);
    for (ui::Switch* control : switches_)
        control->setOnTintColor(tint);
}

} // namespace orvella
