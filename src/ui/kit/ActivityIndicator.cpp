#include "ui/kit/ActivityIndicator.h"

#include <QPainter>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

namespace {
constexpr int kSpokes = 8;
}

ActivityIndicator::ActivityIndicator(QWidget* parent) : View(parent) {
    setFixedSize(24, 24);
    setAttribute(Qt::WA_TranslucentBackground);
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
    hide();
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    timer_.start();
    show();
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    timer_.stop();
    if (hidesWhenStopped_) hide();
    update();
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    setVisible(animating_ || !hides);
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0;
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = shownColor(color_);
        // The spoke at the current step is brightest, the ones behind it fade.
        c.setAlphaF(animating_ ? 0.25 + 0.75 * double((i - step_ + kSpokes) % kSpokes) / (kSpokes - 1) : 0.5);
        painter.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        painter.rotate(360.0 / kSpokes);
    }
}

} // namespace orvella::ui
