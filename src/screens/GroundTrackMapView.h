#pragma once
// A world map with a satellite's ground track, an arrowhead in its direction of motion and the present
// sub-satellite point. The map is an equirectangular Earth picture (longitude -180..180 degrees left to
// right, latitude -90..90 bottom to top) drawn in a W x W/2 rectangle along the bottom of the view.

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>

#include "foundation/Time.h"
#include "foundation/Vec.h"
#include "sky/MovingObject.h"
#include "ui/UpdatingView.h"

namespace orvella {

class GroundTrackMapView : public UpdatingView {
public:
    GroundTrackMapView();

    // Samples (longitude, latitude, distance): radians, east and north positive; light-years.
    std::vector<Vec3d> path;
    // The satellite whose present point is marked.
    MovingObjectPtr o;
    // The device clock as a Julian date: the marker shows where the satellite is at its present moment.
    std::function<double()> deviceClock = [] { return julianDateNow(); };

    void update() override;

    // The track in map coordinates (x to the right, y upwards) for a map W wide: a new piece starts
    // wherever a step jumps more than half the map's width (the date line).
    static std::vector<std::vector<QPointF>> trackSegments(const std::vector<Vec3d>& path, double width);
    static QPointF mapPoint(double longitude, double latitude, double width);
    // The arrowhead's three corners at the end of the last piece, pointing from the last point that
    // differs from the end towards the end; nothing when that piece has no two distinct points.
    static std::optional<std::array<QPointF, 3>> arrowHead(const std::vector<std::vector<QPointF>>& pieces);
    // The track of two orbital periods (one day each when the orbit gives none) from `start` in steps of
    // one minute, over the home planet.
    static std::vector<Vec3d> computeTrack(MovingObject& satellite, double start);
    // The sub-satellite point (longitude, latitude) at t over the home planet; nothing without one.
    static std::optional<Vec2d> subSatellitePoint(MovingObject& satellite, double t);
    // The same over a given body, in the body's rotating frame at t.
    static Vec2d subSatellitePoint(MovingObject& body, MovingObject& satellite, double t);

    QSize sizeHint() const override { return QSize(360, 180); }
    int heightForWidth(int width) const override { return width / 2; }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage map_;
};

} // namespace orvella
