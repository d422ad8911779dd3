#include "ui/kit/View.h"

#include <QEvent>
#include <QPainter>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

bool isMoveToWindowEvent(QEvent* event, bool& notifiedOnce) {
    if (event->type() == QEvent::ParentChange) {
        notifiedOnce = true;
        return true;
    }
    if (event->type() == QEvent::Show && !notifiedOnce) {
        notifiedOnce = true;
        return true;
    }
    return false;
}

View::View(QWidget* parent) : QWidget(parent) {
    followStyle();
}

void View::setBackgroundColor(const std::optional<QColor>& color) {
    Layer layer = layerOf(this);
    layer.backgroundColor = color;
    setLayer(this, layer);
}

void View::setAlpha(double alpha) {
    Layer layer = layerOf(this);
    layer.alpha = std::clamp(alpha, 0.0, 1.0);
    setLayer(this, layer);
}

bool View::event(QEvent* event) {
    bool result = QWidget::event(event);
    if (isMoveToWindowEvent(event, notifiedOnce_)) didMoveToWindow();
    return result;
}

void View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLayerBackground(this, painter);
    paintLayerBorder(this, painter);
}

} // namespace orvella::ui
