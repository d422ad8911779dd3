#include "ui/kit/Slider.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

Slider::Slider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Slider::setValue(float value, bool) {
    if (!std::isfinite(value)) return;
    value_ = std::clamp(value, minimum_, maximum_);
    update();
}

void Slider::setMinimumValue(float minimum) {
    if (!std::isfinite(minimum)) return;
    minimum_ = minimum;
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
    if (!std::isfinite(maximum)) return;
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
}

void Slider::setMinimumTrackTintColor(const QColor& color) {
    minimumTint_ = color;
    update();
}

float Slider::valueAt(double x) const {
    const double left = thumbRadius() + 1, right = width() - thumbRadius() - 1;
    if (right <= left) return minimum_;
    const double fraction = std::clamp((x - left) / (right - left), 0.0, 1.0);
    return std::clamp(float(minimum_ + fraction * (double(maximum_) - minimum_)), minimum_, maximum_);
}

double Slider::positionOf(float value) const {
    const double left = thumbRadius() + 1, right = width() - thumbRadius() - 1;
    if (maximum_ <= minimum_ || right <= left) return left;
    return left + (double(value) - minimum_) / (double(maximum_) - minimum_) * (right - left);
}

void Slider::userMovedTo(double x) {
    const float before = value_;
    setValue(valueAt(x));
    if (value_ != before) sendActions(ControlEvent::valueChanged);
}

void Slider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    tracking_ = true;
    userMovedTo(event->position().x());
}

void Slider::mouseMoveEvent(QMouseEvent* event) {
    if (tracking_) userMovedTo(event->position().x());
}

void Slider::mouseReleaseEvent(QMouseEvent* event) {
    if (tracking_ && event->button() == Qt::LeftButton) {
        userMovedTo(event->position().x());
        tracking_ = false;
    }
}

void Slider::keyPressEvent(QKeyEvent* event) {
    // Arrow keys move by a twentieth of the range.
    const float step = (maximum_ - minimum_) / 20;
    float target = value_;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        target -= step;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        target += step;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    const float before = value_;
    setValue(target);
    if (value_ != before) sendActions(ControlEvent::valueChanged);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    const double r = thumbRadius();
    const double x = positionOf(value_);
    QRectF track(r + 1, cy - 2, std::max(0.0, width() - 2 * r - 2), 4);
    QPainterPath path;
    path.addRoundedRect(track, 2, 2);
    p.fillPath(path, shownColor(QColor(120, 120, 128, 110)));
    QColor tint = shownColor(minimumTint_);
    if (!isEnabled()) tint.setAlphaF(tint.alphaF() * 0.5);
    p.save();
    p.setClipRect(QRectF(0, 0, x, height()));
    p.fillPath(path, tint);
    p.restore();
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(shownColor(QColor(255, 255, 255)));
    p.drawEllipse(QPointF(x, cy), r, r);
}

} // namespace orvella::ui
