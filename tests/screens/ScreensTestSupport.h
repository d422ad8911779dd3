#pragma once
// The one QApplication of the screen tests, a sky view stand-in with a fixed date and camera, and grabs.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "astro/Location.h"
#include "sky/SkyViewState.h"

class QWidget;

namespace orvella::test {

// Creates the application on first use (headless: QT_QPA_PLATFORM=offscreen).
void ensureApplication();

// The sky view as the screens read it: a fixed moment and camera place.
class FixedSkyView : public SkyViewState {
public:
    double date = 2451545.0;
    Vec3d camera;
    Vec3d up{0, 0, 1};
    double julianDate() const override { return date; }
    Vec3d cameraPosition() const override { return camera; }
    Vec3d cameraUp() const override { return up; }
    MapMode mapMode() const override { return MapMode::planetarium; }
    bool isAboveHorizon(const Vec3d&) const override { return true; }
};

// Loads the built-in planets and moons, puts the observer at Greenwich and installs a sky view at
// J2000.0 whose camera is at the observer.
class SolarSystemScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempHome home;
    std::shared_ptr<Location> previousLocation;
    std::shared_ptr<FixedSkyView> sky = std::make_shared<FixedSkyView>();
};

// Writes the widget's picture to <build>/tests/screens/grabs/<name>.png.
void saveGrab(QWidget* widget, const std::string& name);

} // namespace orvella::test
