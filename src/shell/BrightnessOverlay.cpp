/*
 * A black child widget over the whole window darkens it by painting with opacity 1 − brightness ×
 * visibility. The setters clamp their input and then call refresh, which raises and shows the veil
 * only while that opacity is above 1e-3 and hides it otherwise. The filter on the window's events
 * keeps the veil the window's size and above any child added later.
 */
#include "shell/BrightnessOverlay.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QPainter>

namespace orvella {

BrightnessOverlay::BrightnessOverlay(QWidget* window) : QWidget(window) {
    // Mouse input passes through to the screens underneath, so dimming never blocks a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    setGeometry(window->rect());
    refresh();
}

float BrightnessOverlay::clampedBrightness(float brightness) {
    if (!std::isfinite(brightness)) return 1.0f;
    return std::clamp(brightness, kMinimumBrightness, 1.0f);
}

void BrightnessOverlay::setBrightness(float brightness) {
    brightness_ = clampedBrightness(brightness);
    refresh();
}

void BrightnessOverlay::setVisibility(double visibility) {
    // A non-finite visibility counts as fully shown, in the same way as a non-finite brightness.
    visibility_ = std::isfinite(visibility) ? std::clamp(visibility, 0.0, 1.0) : 1.0;
    refresh();
}

double BrightnessOverlay::veilAlpha() const {
    // For example, brightness 0.2 at full visibility gives 0.8, and brightness 1 halfway through a
    // fade gives 0.5.
    return 1.0 - double(brightness_) * visibility_;
}

void BrightnessOverlay::refresh() {
    // A clear veil is hidden, so it costs nothing in the frames of a full-brightness window.
    const bool needed = veilAlpha() > 1e-3;
    if (needed) {
        raise();
        show();
        update();
    } else {
        hide();
    }
}

void BrightnessOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An opacity of 0.8 becomes alpha lround(204.0) = 204.
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * veilAlpha()))));
}

bool BrightnessOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // Screens added later (presented ones) go under the veil.
        if (event->type() == QEvent::ChildAdded && isVisible()) raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvella
