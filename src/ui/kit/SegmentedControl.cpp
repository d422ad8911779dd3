#include "ui/kit/SegmentedControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& items, QWidget* parent)
    : QWidget(parent), titles_(items) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedControl::insertSegment(const std::string& title, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, title);
    if (selected_ >= index) ++selected_;
    updateGeometry();
    update();
}

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return titles_[std::size_t(index)];
}

void SegmentedControl::setTitleForSegment(const std::string& title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    titles_[std::size_t(index)] = title;
    updateGeometry();
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : noSegment;
    update();
}

void SegmentedControl::tapSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    selected_ = index;
    update();
    sendActions(ControlEvent::valueChanged);
}

void SegmentedControl::setTintColor(const QColor& color) {
    tint_ = color;
    update();
}

int SegmentedControl::segmentAt(QPoint p) const {
    if (titles_.empty() || !rect().contains(p)) return noSegment;
    return std::min(numberOfSegments() - 1, p.x() * numberOfSegments() / std::max(1, width()));
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tapSegment(segmentAt(event->position().toPoint()));
}

QSize SegmentedControl::sizeHint() const {
    QFontMetrics fm(font());
    int w = 0;
    for (auto& t : titles_)
        w = std::max(w, fm.horizontalAdvance(QString::fromStdString(t)) + 20);
    return {w * std::max(1, numberOfSegments()), 32};
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(r, 6, 6);
    const QColor tint = shownColor(tint_);
    p.setPen(QPen(tint, 1));
    p.drawPath(outline);
    int n = numberOfSegments();
    if (n == 0) return;
    double w = r.width() / n;
    for (int i = 0; i < n; ++i) {
        QRectF seg(r.left() + i * w, r.top(), w, r.height());
        if (i == selected_) {
            p.save();
            p.setClipPath(outline);
            p.fillRect(seg, tint);
            p.restore();
        }
        if (i > 0) p.drawLine(QPointF(seg.left(), r.top()), QPointF(seg.left(), r.bottom()));
        p.setPen(i == selected_ ? QColor(0, 0, 0) : tint);
        p.drawText(seg, Qt::AlignCenter, QString::fromStdString(titles_[std::size_t(i)]));
        p.setPen(QPen(tint, 1));
    }
}

} // namespace orvella::ui
