#pragma once
// A world map on an equirectangular picture of the Earth (longitude -180..180 across, latitude 90..-90
// down), with one pin. Dragging pans, the wheel zooms about the pointer, and a click (a press and release
// without dragging) is reported to the tap handler with the point, which coordinateForPoint turns into a
// place. Without a picture the map draws a plain ocean with a 30-degree grid.

#include <functional>
#include <optional>

#include <QImage>
#include <QPointF>

#include "ui/kit/View.h"

namespace orvella::ui {

struct MapCoordinate {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
};

// The part of the map to show: at least the two spans around the centre fit in the view.
struct MapRegion {
    MapCoordinate center;
    double latitudeDelta = 180;  // degrees
    double longitudeDelta = 360; // degrees
};

enum class GestureState { began, changed, ended, cancelled };

class MapView : public View {
public:
    explicit MapView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    void setRegion(const MapRegion& region, bool animated = false);
    const MapRegion& region() const { return region_; }

    // The one pin; nothing hides it.
    void setAnnotation(const std::optional<MapCoordinate>& coordinate);
    const std::optional<MapCoordinate>& annotation() const { return annotation_; }

    // A point of the view as a place (latitude within -90...90, longitude wrapped into -180...180), and back.
    MapCoordinate coordinateForPoint(QPointF point) const;
    QPointF pointForCoordinate(const MapCoordinate& coordinate) const;

    // Degrees of longitude (and latitude) per pixel at the current region and size.
    double degreesPerPixel() const;

    // Called with began when a click starts, ended when it is released without dragging, cancelled when it
    // turns into a drag.
    std::function<void(GestureState, QPointF)> tapHandler;

    QSize sizeHint() const override { return {480, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void clampRegion();
    double maximumDegreesPerPixel() const;
    // The map as painted: itself, or its red version in night vision (made once per map).
    const QImage& shownMap() const;

    QImage image_;
    mutable QImage shownMap_;
    mutable qint64 shownMapKey_ = 0;
    MapRegion region_;
    std::optional<MapCoordinate> annotation_;
    std::optional<QPointF> pressedAt_;
    QPointF lastDragPoint_;
    bool dragging_ = false;
};

} // namespace orvella::ui
