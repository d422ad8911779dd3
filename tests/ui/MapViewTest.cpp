#include <QApplication>
#include <QWheelEvent>

#include "UiTestSupport.h"
#include "ui/kit/MapView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// A world picture: the western hemisphere blue, the eastern green, a red band south of the equator.
QImage hemispheres() {
    QImage image(360, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            image.setPixelColor(x, y,
                                y >= 90 && y < 100 ? QColor(255, 0, 0)
                                : x < 180          ? QColor(0, 0, 255)
                                                   : QColor(0, 255, 0));
    return image;
}

struct MapViewTest : WidgetTest {
    ui::MapView map;
    MapViewTest() { map.resize(360, 180); }
};

} // namespace

// The whole world fills a 2:1 view: one pixel per degree, centre at 0, 0.
TEST_F(MapViewTest, PointsAndPlacesOfTheWholeWorld) {
    map.setRegion({{0, 0}, 180, 360});
    EXPECT_DOUBLE_EQ(map.degreesPerPixel(), 1.0);
    auto place = map.coordinateForPoint({270, 45});
    EXPECT_DOUBLE_EQ(place.longitude, 90);
    EXPECT_DOUBLE_EQ(place.latitude, 45);
    QPointF point = map.pointForCoordinate({-30, -120});
    EXPECT_DOUBLE_EQ(point.x(), 60);
    EXPECT_DOUBLE_EQ(point.y(), 120);
    EXPECT_DOUBLE_EQ(map.coordinateForPoint({180, -500}).latitude, 90); // beyond the pole: clamped
}

TEST_F(MapViewTest, DrawsThePictureWhereThePlacesAre) {
    map.setImage(hemispheres());
    map.setRegion({{0, 0}, 180, 360});
    QImage picture = grabWidget(&map);
    EXPECT_EQ(picture.pixelColor(90, 45), QColor(0, 0, 255));
    EXPECT_EQ(picture.pixelColor(270, 45), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(270, 95), QColor(255, 0, 0));
    // Zoomed in on the eastern hemisphere just south of the equator.
    map.setRegion({{-5, 90}, 10, 20});
    picture = grabWidget(&map);
    EXPECT_EQ(picture.pixelColor(180, 90), QColor(255, 0, 0));
    saveGrab(picture, "map-zoomed");
}

TEST_F(MapViewTest, WheelZoomKeepsThePlaceUnderThePointer) {
    map.setRegion({{0, 0}, 180, 360});
    const QPointF pointer(300, 40);
    const auto before = map.coordinateForPoint(pointer);
    QWheelEvent wheel(pointer, map.mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &wheel);
    EXPECT_NEAR(map.degreesPerPixel(), 1 / 1.5625, 1e-12);
    const auto after = map.coordinateForPoint(pointer);
    EXPECT_NEAR(after.longitude, before.longitude, 1e-9);
    EXPECT_NEAR(after.latitude, before.latitude, 1e-9);
    // Zooming out stops at the whole world.
    QWheelEvent out(pointer, map.mapToGlobal(pointer), QPoint(), QPoint(0, -1200), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&map, &out);
    EXPECT_DOUBLE_EQ(map.degreesPerPixel(), 1.0);
    EXPECT_DOUBLE_EQ(map.region().center.latitude, 0);
}
