/*
 * Draws a satellite's ground track on a world map widget. Static helpers turn the sampled
 * (longitude, latitude) path into map points, split it where it crosses the date line and build an
 * arrowhead from its last piece. paintEvent combines them over the Earth picture, or over a plain
 * 30-degree grid when the picture is missing. The owner sets path, which computeTrack can produce,
 * and o, then calls update, which only schedules a repaint.
 */
#include "screens/GroundTrackMapView.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "sky/SkyViewState.h"
#include "ui/kit/Appearance.h"

namespace orvella {

namespace {

QImage loadMap() {
    auto path = bundleResource("earthMap", "jpg");
    if (!path) {
        // A function-local static, so the note about the missing picture is logged only once, not
        // for every view constructed.
        static bool told = false;
        if (!told) ORV_LOG_INFO("No Earth map in the resources; the ground track is drawn without it");
        told = true;
        return {};
    }
    return QImage(QString::fromStdString(path->string()));
}

} // namespace

GroundTrackMapView::GroundTrackMapView() : map_(loadMap()) {
    setMinimumHeight(120);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void GroundTrackMapView::update() {
    QWidget::update();
}

QPointF GroundTrackMapView::mapPoint(double longitude, double latitude, double width) {
    // Linear equirectangular mapping into a width by width/2 box: for width 360, longitude 0 and
    // latitude 0 give (180, 90), longitude -pi gives x 0, and latitude pi/2 gives y 180, the top
    // edge, since y grows upwards.
    const double h = width / 2;
    return QPointF(width * (longitude / (2 * std::numbers::pi) + 0.5),
                   h * (latitude / std::numbers::pi + 0.5));
}

std::vector<std::vector<QPointF>> GroundTrackMapView::trackSegments(const std::vector<Vec3d>& path,
                                                                    double width) {
    std::vector<std::vector<QPointF>> pieces;
    const double half = width / 2;
    for (const auto& sample : path) {
        QPointF p = mapPoint(sample.x(), sample.y(), width);
        // The empty check comes first, so back() is never read before a piece exists. A jump of
        // more than half the width, such as x 355 to x 3 on a 360-wide map, starts a new piece, so
        // no line is drawn across the whole map.
        if (pieces.empty() || std::abs(p.x() - pieces.back().back().x()) > half) pieces.emplace_back();
        pieces.back().push_back(p);
    }
    return pieces;
}

std::optional<std::array<QPointF, 3>>
GroundTrackMapView::arrowHead(const std::vector<std::vector<QPointF>>& pieces) {
    if (pieces.empty()) return std::nullopt;
    const auto& piece = pieces.back();
    if (piece.size() < 2) return std::nullopt;
    const QPointF last = piece.back();
    for (auto it = piece.rbegin() + 1; it != piece.rend(); ++it) {
        QPointF previous = *it;
        QPointF step = last - previous;
        double length = std::hypot(step.x(), step.y());
        if (!(length > 0)) continue;
        QPointF d = step / length;
        // The base corners lie 5 units on either side of the earlier point, across the direction
        // d, and the tip lies 10 units past the end: previous (0,0) and last (4,0) give (0,5),
        // (0,-5) and (14,0).
        return std::array<QPointF, 3>{QPointF(previous.x() - 5 * d.y(), previous.y() + 5 * d.x()),
                                      QPointF(previous.x() + 5 * d.y(), previous.y() - 5 * d.x()),
                                      QPointF(last.x() + 10 * d.x(), last.y() + 10 * d.y())};
    }
    return std::nullopt;
}

std::vector<Vec3d> GroundTrackMapView::computeTrack(MovingObject& satellite, double start) {
    auto home = MovingObject::homePlanet();
    if (!home) return {};
    // Julian dates count days, so the fallback period is one day and the step of 1/1440 day is one
    // minute.
    double period = 1;
    if (satellite.orbit)
        if (auto p = satellite.orbit->orbitalPeriod(); p && *p > 0) period = *p;
    return home->groundTrack(satellite, start, start + 2 * period, 1.0 / 1440);
}

std::optional<Vec2d> GroundTrackMapView::subSatellitePoint(MovingObject& satellite, double t) {
    auto home = MovingObject::homePlanet();
    if (!home) return std::nullopt;
    return subSatellitePoint(*home, satellite, t);
}

Vec2d GroundTrackMapView::subSatellitePoint(MovingObject& body, MovingObject& satellite, double t) {
    // A track from t to t yields the single sample at t. An empty result gives a default Vec2d, so
    // the optional overload returns nothing only when there is no home planet.
    auto samples = body.groundTrack(satellite, t, t, 1);
    if (samples.empty()) return Vec2d();
    return Vec2d(samples.front().x(), samples.front().y());
}

void GroundTrackMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = w / 2;
    // y grows upwards from the bottom edge.
    painter.translate(0, height());
    painter.scale(1, -1);
    QRectF map(0, 0, w, h);
    if (!map_.isNull()) {
        painter.save();
        painter.translate(0, h);
        painter.scale(1, -1); // the picture's rows run top-down
        painter.drawImage(QRectF(0, 0, w, h), ui::shownImage(map_));
        painter.restore();
    } else {
        painter.fillRect(map, ui::shownColor(QColor(12, 30, 60)));
        painter.setPen(QPen(ui::shownColor(QColor(60, 90, 130)), 1));
        for (int i = 1; i < 12; ++i)
            painter.drawLine(QPointF(w * i / 12, 0), QPointF(w * i / 12, h));
        for (int i = 1; i < 6; ++i)
            painter.drawLine(QPointF(0, h * i / 6), QPointF(w, h * i / 6));
    }

    QColor red(255, 0, 0);
    painter.setPen(QPen(red, 2));
    auto pieces = trackSegments(path, w);
    QPainterPath track;
    for (const auto& piece : pieces) {
        // Each piece starts its own subpath, which leaves a gap at the date line instead of a line
        // across the map.
        track.moveTo(piece.front());
        for (size_t i = 1; i < piece.size(); ++i)
            track.lineTo(piece[i]);
    }
    painter.strokePath(track, painter.pen());
    if (auto arrow = arrowHead(pieces)) {
        QPainterPath head;
        head.setFillRule(Qt::WindingFill);
        head.moveTo((*arrow)[0]);
        head.lineTo((*arrow)[1]);
        head.lineTo((*arrow)[2]);
        head.closeSubpath();
        painter.fillPath(head, red);
    }
    // The marker is where the satellite is now by the device clock, whatever moment the sky shows.
    if (o)
        if (auto point = subSatellitePoint(*o, deviceClock ? deviceClock() : julianDateNow())) {
            QPointF p = mapPoint(point->x(), point->y(), w);
            painter.setBrush(red);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        }
}

} // namespace orvella
