#include "ui/View.h"

#include "foundation/Logger.h"

namespace orvella {

View::View(QWidget* parent) : ui::View(parent) {}

void View::applyStyle() {
    ORV_LOG_WARNING("You should override applyStyle");
}

void View::didMoveToWindow() {
    observeStyle([this] { applyStyle(); });
}

} // namespace orvella
