#include "ui/ChartView.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "ui/AttributedText.h"
#include "ui/kit/Appearance.h"

namespace orvella {

namespace {
const QColor kGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
} // namespace

ChartView::Axis::Axis(AttributedString label, Range range, double tickInterval, TextAttributes tickAttributes)
    : label(std::move(label)), range(range), tickInterval(tickInterval),
      tickAttributes(std::move(tickAttributes)) {}

std::vector<ChartView::Axis::Tick> ChartView::Axis::defaultTicks(Range range, double tickInterval) {
    std::vector<Tick> ticks;
    // A non-positive interval would never leave the range.
    if (!(tickInterval > 0) || !std::isfinite(tickInterval)) return ticks;
    double x = tickInterval * std::ceil(range.lowerBound / tickInterval);
    while (x <= range.upperBound) {
        ticks.push_back({AttributedString("9"), x});
        double next = x + tickInterval;
        if (next == x) break; // the interval vanishes against x
        x = next;
    }
    return ticks;
}

const std::vector<ChartView::Axis::Tick>& ChartView::Axis::ticks() const {
    if (!ticks_) ticks_ = defaultTicks(range, tickInterval);
    return *ticks_;
}

double ChartView::Axis::maxTickWidth() const {
    if (!maxTickWidth_) {
        double w = 0;
        for (const auto& t : ticks())
            w = std::max(w, attributedTextSize(t.label).width());
        maxTickWidth_ = w;
    }
    return *maxTickWidth_;
}

double ChartView::Axis::maxTickHeight() const {
    if (!maxTickHeight_) {
        double h = 0;
        for (const auto& t : ticks())
            h = std::max(h, attributedTextSize(t.label).height());
        maxTickHeight_ = h;
    }
    return *maxTickHeight_;
}

ChartView::ChartView(QWidget* parent)
    : ui::View(parent), yAxis(AttributedString("y"), {0, 1}, 0.5), xAxis(AttributedString("x"), {0, 1}, 0.5) {
}

ChartView::Mapping ChartView::mapping() const {
    double W = width(), H = height(), p = padding;
    double xTitleH = attributedTextSize(xAxis.label).height();
    double yTitleH = attributedTextSize(yAxis.label).height();
    double L = 3 * p + yAxis.maxTickWidth() + yTitleH;
    double B = 3 * p + xAxis.maxTickHeight() + xTitleH;
    double sx = (W - L - p) / (xAxis.range.upperBound - xAxis.range.lowerBound);
    double sy = (H - p - B) / (yAxis.range.upperBound - yAxis.range.lowerBound);
    return {L, p, sx, sy};
}

QPointF ChartView::mapToView(Vec2d point) const {
    Mapping m = mapping();
    return {m.left + (point[0] - xAxis.range.lowerBound) * m.sx,
            m.top + (yAxis.range.upperBound - point[1]) * m.sy};
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLayerBackground(this, painter);
    painter.setRenderHint(QPainter::Antialiasing);
    double W = width(), H = height(), p = padding;

    // Titles, each centred on its point: x upright under the plot, y turned a quarter clockwise.
    QSizeF xTitle = attributedTextSize(xAxis.label);
    QSizeF yTitle = attributedTextSize(yAxis.label);
    painter.save();
    painter.translate(W / 2, H - p - xTitle.height() / 2);
    drawAttributedText(painter, xAxis.label, QPointF(-xTitle.width() / 2, -xTitle.height() / 2));
    painter.restore();
    painter.save();
    painter.translate(p + yTitle.height() / 2, H / 2);
    painter.rotate(90);
    drawAttributedText(painter, yAxis.label, QPointF(-yTitle.width() / 2, -yTitle.height() / 2));
    painter.restore();

    double x0 = xAxis.range.lowerBound, x1 = xAxis.range.upperBound;
    double y0 = yAxis.range.lowerBound, y1 = yAxis.range.upperBound;
    QPen grey(ui::shownColor(kGrey), 1);
    painter.setPen(grey);
    QPainterPath frame;
    frame.moveTo(mapToView(Vec2d(x0, y0)));
    frame.lineTo(mapToView(Vec2d(x1, y0)));
    frame.lineTo(mapToView(Vec2d(x1, y1)));
    frame.lineTo(mapToView(Vec2d(x0, y1)));
    frame.closeSubpath();
    painter.drawPath(frame);

    QPainterPath zero;
    zero.moveTo(mapToView(Vec2d(x0, 0)));
    zero.lineTo(mapToView(Vec2d(x1, 0)));
    painter.drawPath(zero);

    for (const Series& s : series) {
        if (s.points.empty()) continue;
        QPainterPath path;
        path.moveTo(mapToView(s.points.front()));
        for (std::size_t i = 1; i < s.points.size(); ++i)
            path.lineTo(mapToView(s.points[i]));
        painter.setPen(QPen(ui::shownColor(s.color), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    paintLayerBorder(this, painter);
}

} // namespace orvella
