#pragma once
// A horizontal slider over a continuous range. A user's drag or key press sends valueChanged at every
// step (continuously); setting the value in code sends nothing.

#include <QColor>
#include <QWidget>

#include "ui/kit/Appearance.h"
#include "ui/kit/Control.h"

namespace orvella::ui {

class Slider : public QWidget, public Control {
public:
    // The toolkit's target-action (not QWidget's QAction list).
    using Control::addAction;

    explicit Slider(QWidget* parent = nullptr);

    float value() const { return value_; }
    // Held within the range; sends nothing.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return minimum_; }
    float maximumValue() const { return maximum_; }
    // A minimum above the maximum raises the maximum to it (and the reverse); the value is held within.
    void setMinimumValue(float minimum);
    void setMaximumValue(float maximum);

    void setMinimumTrackTintColor(const QColor& color);
    QColor minimumTrackTintColor() const { return minimumTint_; }

    // The value at a point of the widget (x only): the thumb's centre moves between the track's ends.
    float valueAt(double x) const;
    // The x of the thumb's centre for a value.
    double positionOf(float value) const;
    // What a user's move of the thumb to x does: sets the value there and sends valueChanged when it
    // changed.
    void userMovedTo(double x);

    QSize sizeHint() const override { return {200, 31}; }
    QSize minimumSizeHint() const override { return {60, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double thumbRadius() const { return (height() - 4) / 2.0; }
    float minimum_ = 0;
    float maximum_ = 1;
    float value_ = 0;
    bool tracking_ = false;
    QColor minimumTint_ = systemTint();
};

} // namespace orvella::ui
