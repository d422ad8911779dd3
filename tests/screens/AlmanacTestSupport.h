#pragma once
// The application, the solar system, the fixture stars and an observer for the almanac and lunar
// calendar tests, with the local time zone of the observer's place.

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "MainQueueAtTheEnd.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"
#include "astro/Location.h"
#include "foundation/Value.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella::almanac_test {

inline constexpr double kDeg = 0.017453292519943295;

inline void ensureApplication() {
    test::emptyMainQueueAtTheEnd();
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvella_screens_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

// Julian date of a UTC calendar moment (Gregorian).
inline double julianDateUTC(int y, int m, int d, int h = 0, int min = 0) {
    int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return double(jdn) - 0.5 + (h + min / 60.0) / 24.0;
}

// Makes `zone` the system's time zone while it lives: local times follow the system's zone.
using TimeZoneScope = test::ScopedTimeZone;

class SkyScreenTest : public ::testing::Test {
protected:
    SkyScreenTest() { ensureApplication(); }
    void SetUp() override {
        // The Sun first: the planets hang from it.
        ASSERT_TRUE(Star::loadStarsFrom(test::fixturePath("catalog")));
        ASSERT_TRUE(Star::getSun());
        MovingObject::loadPlanets();
        MovingObject::loadMoons();
        ASSERT_TRUE(MovingObject::moon());
        saved_ = Location::current();
    }
    void TearDown() override { Location::setCurrent(saved_); }
    void placeObserver(double latitudeDeg, double longitudeDeg) {
        Location::setCurrent(
            std::make_shared<Location>(latitudeDeg * kDeg, longitudeDeg * kDeg, MovingObject::homePlanet()));
    }
    test::TempHome home;

private:
    std::shared_ptr<Location> saved_;
};

// Writes the widget's picture into the build folder (grabs/<name>.png).
void saveGrab(QWidget* widget, const std::string& name);

} // namespace orvella::almanac_test
