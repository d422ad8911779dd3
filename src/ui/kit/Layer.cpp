#include "ui/kit/Layer.h"
#include "ui/kit/Appearance.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

Q_DECLARE_METATYPE(orvella::ui::Layer)

namespace orvella::ui {

namespace {
constexpr const char* kLayerProperty = "orvellaLayer";
constexpr const char* kOwnAlphaProperty = "orvellaPaintsOwnAlpha";
} // namespace

void setPaintsOwnAlpha(QWidget* widget) {
    widget->setProperty(kOwnAlphaProperty, true);
}

bool paintsOwnAlpha(const QWidget* widget) {
    return widget->property(kOwnAlphaProperty).toBool();
}

Layer layerOf(const QWidget* widget) {
    QVariant v = widget->property(kLayerProperty);
    if (!v.isValid()) return Layer{};
    return v.value<Layer>();
}

void setLayer(QWidget* widget, const Layer& layer) {
    widget->setProperty(kLayerProperty, QVariant::fromValue(layer));
    // A widget carries one graphics effect: a visible shadow takes precedence over partial opacity.
    QGraphicsEffect* current = widget->graphicsEffect();
    if (layer.shadowOpacity > 0) {
        auto* shadow = dynamic_cast<QGraphicsDropShadowEffect*>(current);
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(widget);
            widget->setGraphicsEffect(shadow);
        }
        shadow->setBlurRadius(layer.shadowRadius * 2);
        // Layer offsets point up for negative heights as on screen; Qt's y also grows downwards.
        shadow->setOffset(layer.shadowOffset.width(), layer.shadowOffset.height());
        QColor c(0, 0, 0);
        c.setAlphaF(std::clamp(layer.shadowOpacity * layer.alpha, 0.0, 1.0));
        shadow->setColor(c);
    } else if (layer.alpha < 1 && !paintsOwnAlpha(widget)) {
        auto* opacity = dynamic_cast<QGraphicsOpacityEffect*>(current);
        if (!opacity) {
            opacity = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(opacity);
        }
        opacity->setOpacity(std::max(0.0, layer.alpha));
    } else if (current) {
        widget->setGraphicsEffect(nullptr);
    }
    widget->update();
}

static QPainterPath roundedPath(const QRectF& r, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(r, radius, radius);
    else
        path.addRect(r);
    return path;
}

void paintLayerBackground(QWidget* widget, QPainter& painter) {
    Layer layer = layerOf(widget);
    if (!layer.backgroundColor || layer.backgroundColor->alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(QRectF(widget->rect()), layer.cornerRadius),
                     shownColor(*layer.backgroundColor));
    painter.restore();
}

void paintLayerBorder(QWidget* widget, QPainter& painter) {
    Layer layer = layerOf(widget);
    if (layer.borderWidth <= 0 || !layer.borderColor) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the bounds, as a layer's border does.
    double w = layer.borderWidth;
    QRectF r = QRectF(widget->rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    QPen pen(shownColor(*layer.borderColor));
    pen.setWidthF(w);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(r, std::max(0.0, layer.cornerRadius - w / 2)));
    painter.restore();
}

} // namespace orvella::ui
