#include "ui/kit/Switch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // clicked is emitted only for the user's flips (mouse, keyboard, click()), not for setChecked.
    connect(this, &QAbstractButton::clicked, this, [this] { sendActions(ControlEvent::valueChanged); });
}

void Switch::setOn(bool on, bool) {
    setChecked(on);
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    double radius = track.height() / 2;
    QColor trackColor = shownColor(isOn() ? onTint_ : QColor(120, 120, 128, 80));
    if (!isEnabled()) trackColor.setAlphaF(trackColor.alphaF() * 0.5);
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    p.fillPath(path, trackColor);
    double d = track.height() - 4;
    double x = isOn() ? track.right() - 2 - d : track.left() + 2;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(shownColor(QColor(255, 255, 255)));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

} // namespace orvella::ui
