#pragma once
// Layer properties of any widget: background, border, corner radius, shadow and opacity. They are kept
// on the widget itself, so every widget can carry them; the toolkit's widgets paint them.

#include <optional>

#include <QColor>
#include <QSizeF>

class QPainter;
class QWidget;

namespace orvella::ui {

struct Layer {
    std::optional<QColor> backgroundColor; // nothing: clear
    std::optional<QColor> borderColor;     // nothing: no border colour
    double borderWidth = 0;
    double cornerRadius = 0;
    float shadowOpacity = 0;
    double shadowRadius = 3;
    QSizeF shadowOffset{0, -3};
    double alpha = 1;
    bool clipsToBounds = false;
};

// The widget's layer (defaults when nothing was set).
Layer layerOf(const QWidget* widget);
// Stores the layer, updates the widget's opacity and shadow effects and asks for a repaint.
void setLayer(QWidget* widget, const Layer& layer);

// A widget without subviews may paint its alpha itself (painter opacity) instead of through an opacity
// effect, which is cheaper and composes with the widget's own painting exactly.
void setPaintsOwnAlpha(QWidget* widget);
bool paintsOwnAlpha(const QWidget* widget);

// Paints the background, then the border, of the layer over the widget's rectangle.
void paintLayerBackground(QWidget* widget, QPainter& painter);
void paintLayerBorder(QWidget* widget, QPainter& painter);

} // namespace orvella::ui
