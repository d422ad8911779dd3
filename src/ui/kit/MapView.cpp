#include "ui/kit/MapView.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

namespace {

constexpr double kDragThreshold = 4;   // pixels a click may move before it becomes a drag
constexpr double kMinimumScale = 1e-3; // degrees per pixel at the closest zoom
constexpr double kWheelStep = 1.25;    // zoom factor of one wheel notch

double wrapLongitude(double longitude) {
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

} // namespace

MapView::MapView(QWidget* parent) : View(parent) {
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(120, 60);
}

void MapView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void MapView::setRegion(const MapRegion& region, bool) {
    region_ = region;
    region_.latitudeDelta = std::max(region_.latitudeDelta, 0.0);
    region_.longitudeDelta = std::max(region_.longitudeDelta, 0.0);
    clampRegion();
    update();
}

void MapView::setAnnotation(const std::optional<MapCoordinate>& coordinate) {
    annotation_ = coordinate;
    update();
}

double MapView::maximumDegreesPerPixel() const {
    return std::max(360.0 / std::max(width(), 1), 180.0 / std::max(height(), 1));
}

double MapView::degreesPerPixel() const {
    const double fit = std::max(region_.longitudeDelta / std::max(width(), 1),
                                region_.latitudeDelta / std::max(height(), 1));
    return std::clamp(fit, kMinimumScale, maximumDegreesPerPixel());
}

void MapView::clampRegion() {
    region_.center.longitude = wrapLongitude(region_.center.longitude);
    const double halfHeight = degreesPerPixel() * height() / 2;
    const double limit = std::max(0.0, 90.0 - halfHeight);
    region_.center.latitude = std::clamp(region_.center.latitude, -limit, limit);
}

MapCoordinate MapView::coordinateForPoint(QPointF point) const {
    const double s = degreesPerPixel();
    MapCoordinate c;
    c.longitude = wrapLongitude(region_.center.longitude + (point.x() - width() / 2.0) * s);
    c.latitude = std::clamp(region_.center.latitude - (point.y() - height() / 2.0) * s, -90.0, 90.0);
    return c;
}

QPointF MapView::pointForCoordinate(const MapCoordinate& coordinate) const {
    const double s = degreesPerPixel();
    const double dLongitude = wrapLongitude(coordinate.longitude - region_.center.longitude);
    return {width() / 2.0 + dLongitude / s,
            height() / 2.0 - (coordinate.latitude - region_.center.latitude) / s};
}

const QImage& MapView::shownMap() const {
    if (!nightVision()) return image_;
    if (shownMapKey_ != image_.cacheKey()) {
        shownMap_ = shownImage(image_);
        shownMapKey_ = image_.cacheKey();
    }
    return shownMap_;
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), shownColor(QColor(11, 30, 58)));
    const double s = degreesPerPixel();
    const double west = region_.center.longitude - width() / 2.0 * s; // longitude at x = 0
    const double north = region_.center.latitude + height() / 2.0 * s;
    auto xOf = [&](double longitude) { return (longitude - west) / s; };
    auto yOf = [&](double latitude) { return (north - latitude) / s; };
    const QRectF bounds(rect());

    // One copy of the world per 360 degrees that reaches into the view.
    const int first = int(std::floor((west + 180.0) / 360.0));
    const int last = int(std::floor((west + width() * s + 180.0) / 360.0));
    for (int copy = first; copy <= last; ++copy) {
        const double offset = copy * 360.0;
        const QRectF world(QPointF(xOf(offset - 180), yOf(90)), QPointF(xOf(offset + 180), yOf(-90)));
        if (!image_.isNull()) {
            const QRectF target = world.intersected(bounds);
            if (target.isEmpty()) continue;
            const double sx = image_.width() / world.width(), sy = image_.height() / world.height();
            const QRectF source((target.left() - world.left()) * sx, (target.top() - world.top()) * sy,
                                target.width() * sx, target.height() * sy);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, s > 360.0 / image_.width());
            painter.drawImage(target, shownMap(), source);
        } else {
            painter.setPen(QPen(shownColor(QColor(255, 255, 255, 40)), 1));
            for (int longitude = -180; longitude <= 180; longitude += 30)
                painter.drawLine(QPointF(xOf(offset + longitude), world.top()),
                                 QPointF(xOf(offset + longitude), world.bottom()));
            for (int latitude = -90; latitude <= 90; latitude += 30) {
                painter.setPen(QPen(shownColor(QColor(255, 255, 255, latitude == 0 ? 90 : 40)), 1));
                painter.drawLine(QPointF(world.left(), yOf(latitude)), QPointF(world.right(), yOf(latitude)));
            }
        }
    }

    if (annotation_) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF base = pointForCoordinate(*annotation_);
        for (int copy = -1; copy <= 1; ++copy) {
            const QPointF tip(base.x() + copy * 360.0 / s, base.y());
            if (tip.x() < -20 || tip.x() > width() + 20) continue;
            painter.setPen(QPen(shownColor(QColor(40, 40, 40)), 2));
            painter.drawLine(tip, tip - QPointF(0, 14));
            painter.setPen(QPen(shownColor(Qt::white), 1.5));
            painter.setBrush(shownColor(QColor(230, 40, 40)));
            painter.drawEllipse(tip - QPointF(0, 19), 6, 6);
        }
    }
}

void MapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressedAt_ = event->position();
    lastDragPoint_ = event->position();
    dragging_ = false;
    if (tapHandler) tapHandler(GestureState::began, event->position());
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    const QPointF p = event->position();
    if (!dragging_ && QLineF(*pressedAt_, p).length() > kDragThreshold) {
        dragging_ = true;
        setCursor(Qt::ClosedHandCursor);
        if (tapHandler) tapHandler(GestureState::cancelled, p);
    }
    if (!dragging_) return;
    const double s = degreesPerPixel();
    region_.center.longitude -= (p.x() - lastDragPoint_.x()) * s;
    region_.center.latitude += (p.y() - lastDragPoint_.y()) * s;
    lastDragPoint_ = p;
    clampRegion();
    update();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) return;
    const bool wasDrag = dragging_;
    pressedAt_.reset();
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    if (!wasDrag && tapHandler) tapHandler(GestureState::ended, event->position());
}

void MapView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QPointF p = event->position();
    const MapCoordinate before = coordinateForPoint(p);
    const double current = degreesPerPixel();
    const double scale =
        std::clamp(current * std::pow(kWheelStep, -notches), kMinimumScale, maximumDegreesPerPixel());
    region_.longitudeDelta = scale * width();
    region_.latitudeDelta = scale * height();
    // Keep the place under the pointer where it is.
    region_.center.longitude = before.longitude - (p.x() - width() / 2.0) * scale;
    region_.center.latitude = before.latitude + (p.y() - height() / 2.0) * scale;
    clampRegion();
    update();
    event->accept();
}

} // namespace orvella::ui
