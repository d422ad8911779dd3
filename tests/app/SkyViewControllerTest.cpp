// The sky view controller without a window: first-run settings, the away rule, sky time at a chosen
// speed, the automatic limiting magnitudes, drags, pinches and the device's attitude.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/services/SkyViewSampler.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

double angleBetween(const Vec3d& a, const Vec3d& b) {
    return std::acos(std::clamp(a.normalized().dot(b.normalized()), -1.0, 1.0));
}

} // namespace

TEST(SkyViewController, FirstRunDefaults) {
    for (bool compass : {false, true}) {
        TempHome home;
        ControllerFixture f(compass);
        Translate::setTranslateLanguage("en");
        f.sky->loadSettings();
        EXPECT_NEAR(f.sky->altitude, 18 * kDeg, 1e-15);
        EXPECT_EQ(f.sky->azimuth, 0);
        EXPECT_TRUE(f.sky->nowFlag());
        EXPECT_EQ(f.sky->julianDate(), f.now);
        EXPECT_EQ(f.sky->starLimitingMagnitudeParameter, 1.0);
        EXPECT_EQ(f.sky->deepSkyLimitingMagnitudeParameter, 0.0);
        EXPECT_EQ(f.sky->mapMode(), MapMode::planetarium);
        EXPECT_EQ(f.sky->trackingFlag, compass);
        EXPECT_TRUE(f.sky->latinConstellationNamesFlag);
        EXPECT_TRUE(f.sky->equatorialGridFlag && f.sky->eclipticFlag && f.sky->deepSkyRealisticFlag);
        EXPECT_FALSE(f.sky->constellationBoundariesFlag || f.sky->galacticGridFlag);
        EXPECT_NEAR(f.sky->camera.fieldOfView, kPi / 2, 0);
    }
    for (const char* language : {"de", "pt-BR"}) {
        TempHome home;
        ControllerFixture f;
        Translate::setTranslateLanguage(language);
        f.sky->loadSettings();
        EXPECT_EQ(f.sky->latinConstellationNamesFlag, std::string(language) == "pt-BR") << language;
    }
    Translate::setTranslateLanguage("en");
}

TEST(SkyViewController, SavesEveryKeyAtOnceAndLoadsThemBack) {
    TempHome home;
    ControllerFixture f;
    f.sky->loadSettings();
    f.sky->altitude = 0.3;
    f.sky->azimuth = 1.2;
    f.sky->changeMapMode(MapMode::wholeMap);
    f.sky->galacticGridFlag = true;
    f.sky->setDeltaTimePerSecond(1.0 / 24);
    f.sky->setJulianDate(2455000.25);
    f.sky->saveSettings();
    const auto stored = UserDefaults::decode(readTextFile(UserDefaults::standard().filePath()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 25u);
    EXPECT_EQ(stored->at("timeLastActive"), Value(f.now));
    EXPECT_EQ(stored->at("mapMode"), Value(std::int64_t(1)));

    ControllerFixture g;
    g.now = f.now + 0.1; // back within three hours: the stored date stays
    g.sky->loadSettings();
    EXPECT_EQ(g.sky->altitude, 0.3);
    EXPECT_EQ(g.sky->azimuth, 1.2);
    EXPECT_EQ(g.sky->mapMode(), MapMode::wholeMap);
    EXPECT_TRUE(g.sky->galacticGridFlag);
    EXPECT_FALSE(g.sky->nowFlag());
    EXPECT_EQ(g.sky->julianDate(), 2455000.25);

    // A stored map mode that names no mode loads as the planetarium.
    UserDefaults::standard().set("mapMode", Value(5));
    g.sky->loadSettings();
    EXPECT_EQ(g.sky->mapMode(), MapMode::planetarium);
}

TEST(SkyViewController, StoredDatesAreHeldToTheDrawnSpan) {
    struct Case {
        double stored;
        double loaded;
    };
    for (const Case c : {Case{1e300, kLatestJulianDate}, Case{-1e300, kEarliestJulianDate},
                         Case{kLatestJulianDate + 1, kLatestJulianDate},
                         Case{kEarliestJulianDate - 0.5, kEarliestJulianDate},
                         Case{kLatestJulianDate, kLatestJulianDate}, Case{2451545.0, 2451545.0}}) {
        TempHome home;
        ControllerFixture f;
        UserDefaults::standard().set("nowFlag", Value(false));
        UserDefaults::standard().set("timeLastActive", Value(f.now));
        UserDefaults::standard().set("julianDate", Value(c.stored));
        f.sky->loadSettings();
        EXPECT_FALSE(f.sky->nowFlag());
        EXPECT_EQ(f.sky->julianDate(), c.loaded) << c.stored;

        // A bookmark's date, and a date set through the platform date, likewise.
        Bookmark b = f.sky->makeBookmark();
        b.julianDate = c.stored;
        f.sky->applyBookmark(b);
        EXPECT_EQ(f.sky->julianDate(), c.loaded) << c.stored;
        f.sky->setDate((c.stored - kJulianDateOfReferenceDate) * kSecondsPerDay);
        EXPECT_NEAR(f.sky->julianDate(), c.loaded, 1e-6) << c.stored;
    }
    // Each end is a whole year: 3000 BC and AD 3000, January 1 at 0h.
    EXPECT_EQ(kEarliestJulianDate, 625673.5);
    EXPECT_EQ(kLatestJulianDate, 2816787.5);
}

TEST(SkyViewController, AwayForMoreThanThreeHoursReturnsToThePresent) {
    struct Case {
        double hoursAway;
        bool nowFlag;
    };
    for (const Case c : {Case{2, false}, Case{2.99, false}, Case{3.01, true}, Case{4, true}}) {
        TempHome home;
        ControllerFixture f;
        RecordingButton now;
        f.sky->nowButton = &now;
        UserDefaults::standard().set("nowFlag", Value(false));
        UserDefaults::standard().set("julianDate", Value(2451545.0));
        UserDefaults::standard().set("timeLastActive", Value(f.now - c.hoursAway / 24));
        f.sky->loadSettings();
        EXPECT_EQ(f.sky->nowFlag(), c.nowFlag) << c.hoursAway;
        EXPECT_EQ(now.selected, c.nowFlag) << c.hoursAway;
        EXPECT_EQ(f.sky->julianDate(), 2451545.0);
        // Becoming active again applies the same rule even when time was stopped since.
        f.sky->setNowFlag(false);
        f.now += 0.2;
        f.sky->applicationDidBecomeActive();
        EXPECT_TRUE(f.sky->nowFlag());
        f.sky->nowButton = nullptr;
    }
}

TEST(SkyViewController, ChosenSpeedRunsFromTheFirstFrameAtAnyFrameRate) {
    TempHome home;
    for (double fps : {60.0, 7.0, 144.0}) {
        ControllerFixture f;
        f.sky->startAnimation();
        f.sky->setJulianDate(2451545.0);
        f.sky->setDeltaTimePerSecond(1.0 / 24); // one sky hour per second
        EXPECT_FALSE(f.sky->nowFlag());
        // The first frame counts no time, although the machine has been up for 1000 s.
        f.sky->update();
        EXPECT_EQ(f.sky->julianDate(), 2451545.0);
        for (int i = 0; i < int(fps); ++i) {
            f.media += 1 / fps;
            f.sky->update();
        }
        // Within the rounding of a Julian date near 2.45e6 (about 40 microseconds) at each frame.
        EXPECT_NEAR(f.sky->julianDate() - 2451545.0, 1.0 / 24, fps * 2.5e-10) << fps;

        // A pause of a minute is not sky time either.
        f.sky->stopAnimation();
        f.media += 60;
        f.sky->startAnimation();
        const double before = f.sky->julianDate();
        f.sky->update();
        EXPECT_EQ(f.sky->julianDate(), before);
        f.media += 0.5;
        f.sky->update();
        EXPECT_NEAR(f.sky->julianDate() - before, 0.5 / 24, 1e-9);
    }
}

// A running clock stops at an end of the dates the sky is drawn for and says so, instead of running on
// past AD 3000 to a date the next start puts back; the date it shows is the one stored.
TEST(SkyViewController, RunningClockStopsAtTheEndsOfTheDrawnDatesAndSaysSo) {
    struct Case {
        double start, daysPerSecond, end;
        const char* message;
    };
    for (const Case c :
         {Case{kLatestJulianDate - 10, 365.0, kLatestJulianDate, SkyViewController::kClockStoppedAtLatest},
          Case{kEarliestJulianDate + 10, -365.0, kEarliestJulianDate,
               SkyViewController::kClockStoppedAtEarliest}}) {
        TempHome home;
        ControllerFixture f;
        std::vector<std::string> said;
        f.sky->host.announce = [&](const std::string& message) { said.push_back(message); };
        f.sky->startAnimation();
        f.sky->setJulianDate(c.start);
        f.sky->setDeltaTimePerSecond(c.daysPerSecond);
        f.sky->update();
        f.media += 0.01; // 3.65 days: still inside
        f.sky->update();
        EXPECT_NEAR(f.sky->julianDate(), c.start + c.daysPerSecond * 0.01, 1e-6);
        EXPECT_TRUE(said.empty());
        f.media += 1; // a year on: past the end
        f.sky->update();
        EXPECT_EQ(f.sky->julianDate(), c.end);
        EXPECT_EQ(f.sky->deltaTimePerSecond(), 0.0);
        EXPECT_EQ(said, std::vector<std::string>{c.message});
        // Stopped: later frames neither move it nor say it again.
        f.media += 1;
        f.sky->update();
        EXPECT_EQ(f.sky->julianDate(), c.end);
        EXPECT_EQ(said.size(), 1u);
        f.sky->saveSettings();
        EXPECT_EQ(UserDefaults::standard().doubleValue("julianDate"), c.end);
    }
}

TEST(SkyViewController, NowFlagFollowsTheClockAndTheSpeedSwitchesItOff) {
    TempHome home;
    ControllerFixture f;
    f.sky->setDate(0);
    EXPECT_EQ(f.sky->julianDate(), 2451910.5);
    f.sky->update();
    EXPECT_EQ(f.sky->julianDate(), f.now); // the next frame puts the clock back
    f.sky->setDeltaTimePerSecond(0);
    EXPECT_TRUE(f.sky->nowFlag());
    f.sky->timeChangedTo(86400);
    EXPECT_FALSE(f.sky->nowFlag());
    EXPECT_EQ(f.sky->julianDate(), 2451911.5);
}

TEST(SkyViewController, AutomaticLimitingMagnitudes) {
    struct Case {
        double widthPoints, scale, fov, stars, deepSky;
    };
    TempHome home;
    ControllerFixture f;
    f.sky->starLimitingMagnitudeParameter = 1.0;
    f.sky->deepSkyLimitingMagnitudeParameter = 0;
    for (const Case c : {Case{390, 3, kPi / 2, 6.5503, 6.0503}, Case{320, 2, kPi / 2, 6.3246, 5.8246},
                         Case{768, 1, kPi / 6, 8.9847, 8.4847}}) {
        f.sky->camera.scaleFactor = c.scale;
        f.sky->camera.screenWidth = c.widthPoints * c.scale;
        f.sky->camera.fieldOfView = c.fov;
        f.sky->automaticLimitingMagnitudes();
        EXPECT_NEAR(f.sky->starLimitingMagnitude, c.stars, 5e-5) << c.widthPoints;
        EXPECT_NEAR(f.sky->deepSkyLimitingMagnitude, c.deepSky, 5e-5) << c.widthPoints;
    }
}

TEST(SkyViewController, DragTurnsTheViewByTheExpectedAngle) {
    TempHome home;
    ControllerFixture f;
    f.sky->trackingFlag = false;
    f.sky->camera.fieldOfView = 60 * kDeg;
    f.sky->altitude = 80 * kDeg;
    f.sky->azimuth = 1.0;
    // 40 points to the right on a 400-point-wide view: dx = 0.1.
    Touch t;
    t.previousLocation = Vec2d(100, 150);
    t.location = Vec2d(140, 150);
    f.sky->touchesBeganWithView(f.view, {t}, {});
    f.sky->touchesMovedWithView(f.view, {t}, {});
    EXPECT_NEAR(1.0 - f.sky->azimuth, 60 * kDeg * 0.1 / std::cos(65 * kDeg), 1e-12);
    EXPECT_NEAR(f.sky->altitude, 80 * kDeg, 1e-15);
    // Dragging down raises the view, never past 89.99 degrees.
    t.previousLocation = Vec2d(100, 0);
    t.location = Vec2d(100, 300);
    f.sky->touchesMovedWithView(f.view, {t}, {});
    EXPECT_DOUBLE_EQ(f.sky->altitude, SkyViewController::kMaximumDragAltitude);
    // The next frame draws the camera at that direction, level.
    f.sky->update();
    const auto location = Location::current();
    const Vec2d h = location->horizontalCoordinates(f.sky->camera.forward, f.sky->julianDate());
    EXPECT_NEAR(h[1], SkyViewController::kMaximumDragAltitude, 1e-9);

    // In the whole-sky map a drag turns the camera about its up axis by fov x dx.
    f.sky->changeMapMode(MapMode::wholeMap);
    f.sky->update();
    const Vec3d before = f.sky->camera.forward;
    f.sky->panWithDelta(Vec2d(0.1, 0));
    EXPECT_NEAR(angleBetween(before, f.sky->camera.forward), 60 * kDeg * 0.1, 1e-12);
    EXPECT_NEAR(f.sky->camera.forward.dot(f.sky->camera.up), 0, 1e-12);
    EXPECT_NEAR(f.sky->camera.right.dot(f.sky->camera.forward.cross(f.sky->camera.up)), 1, 1e-12);
}

TEST(SkyViewController, PinchIsClampedAndIgnoresNonsense) {
    TempHome home;
    ControllerFixture f;
    f.sky->camera.screenWidth = 1170;
    f.sky->camera.fieldOfView = 0.5;
    f.sky->pinchWithRatio(2.0, 0); // zooms in by 1.2 at most
    EXPECT_NEAR(f.sky->camera.fieldOfView, 0.5 / 1.2, 1e-15);
    f.sky->pinchWithRatio(0.5, 0); // zooming out is not limited per event
    EXPECT_NEAR(f.sky->camera.fieldOfView, 1.0 / 1.2, 1e-15);
    f.sky->pinchWithRatio(0.5, 0); // but the field stops at 90 degrees
    EXPECT_EQ(f.sky->camera.fieldOfView, kPi / 2);
    for (int i = 0; i < 200; ++i)
        f.sky->pinchWithRatio(2.0, 0);
    EXPECT_NEAR(f.sky->camera.fieldOfView / kDeg, 0.01523, 1e-5);
    const Camera before = f.sky->camera;
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        f.sky->pinchWithRatio(bad, 0.1);
        EXPECT_EQ(f.sky->camera.fieldOfView, before.fieldOfView) << bad;
        EXPECT_EQ(f.sky->camera.up, before.up) << bad;
    }
    // Two touches at one place give no ratio: nothing moves.
    Touch a, b;
    a.location = a.previousLocation = Vec2d(50, 50);
    b.location = Vec2d(80, 80);
    b.previousLocation = Vec2d(50, 50);
    f.sky->touchesMovedWithView(f.view, {a, b}, {});
    EXPECT_TRUE(std::isfinite(f.sky->camera.fieldOfView));
    EXPECT_EQ(f.sky->camera.fieldOfView, before.fieldOfView);
    // A real two-finger spread zooms; the rolled up vector stays perpendicular to forward.
    a.previousLocation = Vec2d(100, 100);
    a.location = Vec2d(90, 100);
    b.previousLocation = Vec2d(200, 100);
    b.location = Vec2d(210, 110);
    f.sky->touchesMovedWithView(f.view, {a, b}, {});
    EXPECT_LT(f.sky->camera.fieldOfView, before.fieldOfView * 1.0001 + 1e-3);
    EXPECT_NEAR(f.sky->camera.up.dot(f.sky->camera.forward), 0, 1e-12);
}

TEST(SkyViewController, FakeMotionSourcePointsTheCameraWhereItsAttitudeSays) {
    TempHome home;
    ControllerFixture f(true);
    f.sky->trackingFlag = true;
    // Flat on a table, screen up, the top edge towards true north (columns: north, west, up in device
    // axes).
    f.motion->attitude = Mat3d::withRows(Vec3d(0, 1, 0), Vec3d(-1, 0, 0), Vec3d(0, 0, 1)).transposed();
    f.sky->update();
    const auto location = Location::current();
    const Mat3d h = location->horizonMatrixAtTime(f.sky->julianDate());
    EXPECT_NEAR(angleBetween(f.sky->camera.forward, h.row(2) * -1.0), 0, 1e-9); // the nadir
    EXPECT_NEAR(angleBetween(f.sky->camera.up, h.row(0)), 0, 1e-9);             // top of screen north
    EXPECT_NEAR(f.sky->altitude, -kPi / 2, 1e-9);

    // Held low, the same pose looks at the northern horizon.
    Orientation::shared().trackingMode = Orientation::TrackingMode::low;
    f.sky->update();
    EXPECT_NEAR(angleBetween(f.sky->camera.forward, h.row(0)), 0, 1e-9);
    EXPECT_NEAR(f.sky->altitude, 0, 1e-9);
    Orientation::shared().trackingMode = Orientation::TrackingMode::high;

    // Standing upright, facing east: the camera looks at the eastern horizon with the zenith up.
    // Device x = south, y = up, z = west (out of the screen, towards the user).
    f.motion->attitude =
        Mat3d::withRows(Vec3d(-1, 0, 0), Vec3d(0, 0, 1), Vec3d(0, 1, 0)).transposed(); // north, west, up
    f.sky->update();
    EXPECT_NEAR(f.sky->azimuth, kPi / 2, 1e-9);
    EXPECT_NEAR(f.sky->altitude, 0, 1e-9);
    EXPECT_NEAR(angleBetween(f.sky->camera.up, h.row(2)), 0, 1e-9);
}

TEST(Orientation, FallsBackFromTrueNorthToMagneticToArbitrary) {
    auto motion = std::make_shared<FakeMotionProvider>();
    Orientation o(motion);
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xTrueNorthZVertical);
    EXPECT_DOUBLE_EQ(motion->updateInterval, 1.0 / 60);
    o.azimuthParameter = 0.3;
    for (int i = 0; i < 61; ++i)
        o.updateVectors();
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xMagneticNorthZVertical);
    EXPECT_EQ(o.azimuthParameter, 0.3);
    for (int i = 0; i < 61; ++i)
        o.updateVectors();
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xArbitraryZVertical);
    EXPECT_EQ(o.azimuthParameter, 0);
    // Without samples the pose is upright, facing north, level.
    EXPECT_EQ(o.deviceZ, Vec3d(0, -1, 0));
    EXPECT_EQ(o.deviceY, Vec3d(0, 0, 1));
    o.start(); // becoming active tries the best frame again
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xTrueNorthZVertical);
}

TEST(Orientation, MagneticFrameTurnsNorthByTheDeclination) {
    auto motion = std::make_shared<FakeMotionProvider>();
    motion->frames = unsigned(AttitudeReferenceFrame::xMagneticNorthZVertical);
    auto location = std::make_shared<Location>();
    location->magneticDeclination = 10 * kDeg;
    Location::setCurrent(location);
    Orientation o(motion);
    motion->attitude = Mat3d::withRows(Vec3d(0, 1, 0), Vec3d(-1, 0, 0), Vec3d(0, 0, 1)).transposed();
    o.updateVectors();
    // North was the device's y axis; turned 10 degrees counter-clockwise seen from above.
    EXPECT_NEAR(o.northInDeviceBasis[0], -std::sin(10 * kDeg), 1e-12);
    EXPECT_NEAR(o.northInDeviceBasis[1], std::cos(10 * kDeg), 1e-12);
    // Landscape left turns every vector a quarter turn about the screen normal.
    o.interfaceOrientation = 3;
    o.updateVectors();
    EXPECT_NEAR(o.northInDeviceBasis[0], -std::cos(10 * kDeg), 1e-12);
    EXPECT_NEAR(o.northInDeviceBasis[1], -std::sin(10 * kDeg), 1e-12);
    Location::setCurrent(nullptr);
}

// Tracking off is announced as the view loads when a motion sensor could follow the device, and
// without a sensor only at the first start (no stored choice): not at every start of a desktop.
TEST(SkyViewController, TrackingOffIsAnnouncedAtLoadWithASensorOrAtTheFirstStart) {
    struct Case {
        bool compass, gyro;
        std::optional<bool> stored;
        bool announced;
    } cases[] = {
        {false, false, std::nullopt, true}, {false, false, false, false}, {true, true, false, true},
        {false, true, false, true},         {true, true, true, false},
    };
    for (const Case& c : cases) {
        TempHome home;
        if (c.stored) UserDefaults::standard().set("trackingFlag", Value(*c.stored));
        ControllerFixture f(c.compass);
        f.motion->gyro = c.gyro;
        std::vector<std::string> announced;
        f.sky->host.announce = [&](const std::string& m) { announced.push_back(m); };
        f.sky->viewDidLoad();
        const std::vector<std::string> expected =
            c.announced ? std::vector<std::string>{"Motion tracking is disabled"}
                        : std::vector<std::string>{};
        EXPECT_EQ(announced, expected) << "compass " << c.compass << ", gyroscope " << c.gyro << ", stored "
                                       << (c.stored ? (*c.stored ? "on" : "off") : "nothing");
        f.sky->host = {};
    }
}

TEST(SkyViewController, CompassSwitchAsksFirstUnlessToldNotTo) {
    TempHome home;
    ControllerFixture f;
    RecordingButton compass;
    f.sky->compassToggleButton = &compass;
    std::vector<std::string> announced;
    std::function<void()> disable, dontAsk;
    f.sky->host.announce = [&](const std::string& m) { announced.push_back(m); };
    f.sky->host.confirmCompassDisable = [&](std::function<void()> d, std::function<void()> n) {
        disable = std::move(d);
        dontAsk = std::move(n);
    };
    f.sky->trackingFlag = false;
    f.sky->toggleCompass();
    EXPECT_TRUE(f.sky->trackingFlag && compass.on);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced.back(), "Motion tracking is enabled");
    f.sky->toggleCompass(); // asks; "Cancel" leaves it on
    ASSERT_TRUE(dontAsk);
    EXPECT_TRUE(f.sky->trackingFlag);
    dontAsk();
    EXPECT_FALSE(f.sky->trackingFlag || compass.on);
    EXPECT_EQ(announced.back(), "Motion tracking is disabled");
    EXPECT_EQ(userDefaultsBool("shouldConfirmCompassDisable"), std::optional<bool>(false));
    f.sky->toggleCompass();
    disable = nullptr;
    f.sky->toggleCompass(); // no question any more
    EXPECT_FALSE(disable);
    EXPECT_FALSE(f.sky->trackingFlag);
    f.sky->compassToggleButton = nullptr;
}

// A computer without an orientation sensor has nothing for tracking to follow: the compass switch says
// so and stays off (no question when pressed again), a stored "on" is not taken, and tracking turned on
// from elsewhere leaves the view to the drag and the keys.
TEST(SkyViewController, WithoutAMotionSensorTrackingNeverHoldsTheView) {
    TempHome home;
    UserDefaults::standard().set("trackingFlag", Value(true));
    ControllerFixture f;
    f.motion->frames = 0;
    f.motion->gyro = false;
    f.motion->magnetometer = false;
    Orientation::shared().start();
    RecordingButton compass;
    f.sky->compassToggleButton = &compass;
    std::vector<std::string> announced;
    bool asked = false;
    f.sky->host.announce = [&](const std::string& m) { announced.push_back(m); };
    f.sky->host.confirmCompassDisable = [&](std::function<void()>, std::function<void()>) { asked = true; };

    f.sky->loadSettings();
    EXPECT_FALSE(f.sky->trackingFlag);
    for (int press = 0; press < 2; ++press) {
        f.sky->toggleCompass();
        EXPECT_FALSE(f.sky->trackingFlag || compass.on) << "press " << press + 1;
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(announced, std::vector<std::string>(2, "This computer has no orientation sensor"));

    f.sky->trackingFlag = true;
    f.sky->update();
    const double azimuth = f.sky->azimuth, altitude = f.sky->altitude;
    f.sky->panWithDelta(Vec2d(0.1, 0.05));
    EXPECT_NE(f.sky->azimuth, azimuth);
    EXPECT_NE(f.sky->altitude, altitude);
    const double turned = f.sky->azimuth;
    f.sky->update();
    EXPECT_NEAR(std::remainder(f.sky->azimuth - turned, 2 * kPi), 0, 1e-9);
    f.sky->host = {};
    f.sky->compassToggleButton = nullptr;
}

// The usage sampler: created with the controller at rate 0; 0.1 samples a minute from the view's
// appearance (one chain of ticks for all appearances), 0 while it is off screen.
TEST(SkyViewController, TheSamplerRateFollowsTheViewOnAndOffScreen) {
    TempHome home;
    ControllerFixture f;
    ASSERT_TRUE(f.sky->sampler);
    EXPECT_EQ(f.sky->sampler->averageSamplesPerMinute, 0.0);
    EXPECT_FALSE(f.sky->sampler->running());
    f.sky->viewDidAppear();
    EXPECT_EQ(f.sky->sampler->averageSamplesPerMinute, 0.1);
    EXPECT_TRUE(f.sky->sampler->running());
    EXPECT_FALSE(f.sky->isPaused());
    f.sky->viewWillDisappear();
    EXPECT_EQ(f.sky->sampler->averageSamplesPerMinute, 0.0);
    EXPECT_TRUE(f.sky->isPaused());
    f.sky->viewDidAppear();
    EXPECT_EQ(f.sky->sampler->averageSamplesPerMinute, 0.1);
}

// Each interface orientation turns the three device vectors about the screen normal: upside down
// (-x, -y, z), landscape left (-y, x, z), landscape right (y, -x, z); portrait and any other value leave
// them; the low mode then tips each (a, b, c) to (a, c, -b).
TEST(Orientation, EachInterfaceOrientationTurnsTheVectorsItsOwnWay) {
    auto motion = std::make_shared<FakeMotionProvider>();
    motion->frames = unsigned(AttitudeReferenceFrame::xTrueNorthZVertical);
    Orientation o(motion);
    // An attitude with no zero and no repeated component: north, -east and zenith are its columns.
    const Mat3d a = Mat3d::withRows(Vec3d(0.36, 0.48, -0.8), Vec3d(-0.8, 0.6, 0), Vec3d(0.48, 0.64, 0.6));
    motion->attitude = a;
    const Vec3d north(a(0, 0), a(1, 0), a(2, 0)), east(-a(0, 1), -a(1, 1), -a(2, 1)),
        zenith(a(0, 2), a(1, 2), a(2, 2));
    struct Case {
        int orientation;
        std::function<Vec3d(const Vec3d&)> turn;
    };
    const Case cases[] = {
        {1, [](const Vec3d& v) { return v; }},
        {2, [](const Vec3d& v) { return Vec3d(-v[0], -v[1], v[2]); }},
        {3, [](const Vec3d& v) { return Vec3d(-v[1], v[0], v[2]); }},
        {4, [](const Vec3d& v) { return Vec3d(v[1], -v[0], v[2]); }},
        {0, [](const Vec3d& v) { return v; }},
        {7, [](const Vec3d& v) { return v; }},
    };
    auto expectNear = [](const Vec3d& got, const Vec3d& want, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << what << "[" << i << "]";
    };
    using Mode = Orientation::TrackingMode;
    for (const Mode mode : {Mode::high, Mode::low}) {
        o.trackingMode = mode;
        auto low = [mode](const Vec3d& v) { return mode == Mode::low ? Vec3d(v[0], v[2], -v[1]) : v; };
        for (const Case& c : cases) {
            SCOPED_TRACE("interface orientation " + std::to_string(c.orientation) +
                         (mode == Mode::low ? ", low" : ", high"));
            o.interfaceOrientation = c.orientation;
            o.updateVectors();
            const Vec3d e = low(c.turn(east)), n = low(c.turn(north)), z = low(c.turn(zenith));
            expectNear(o.eastInDeviceBasis, e, "east");
            expectNear(o.northInDeviceBasis, n, "north");
            expectNear(o.zenithInDeviceBasis, z, "zenith");
            expectNear(o.deviceY, Vec3d(e[1], n[1], z[1]), "deviceY");
            expectNear(o.deviceZ, Vec3d(e[2], n[2], z[2]), "deviceZ");
        }
    }
}

// The device orientation follows the main screen's size broadcast (an unturned screen is portrait, 1) and
// restarts its updates in the best frame when the application becomes active again.
TEST(Orientation, FollowsTheSizeBroadcastAndRestartsWhenActiveAgain) {
    auto motion = std::make_shared<FakeMotionProvider>();
    Orientation o(motion);
    o.interfaceOrientation = 3;
    NotificationCenter::shared().post(Orientation::kChangedSizeOrOrientation);
    EXPECT_EQ(o.interfaceOrientation, 1);
    for (int i = 0; i < 61; ++i)
        o.updateVectors();
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xMagneticNorthZVertical);
    NotificationCenter::shared().post(applicationDidBecomeActive);
    EXPECT_EQ(motion->attitudeReferenceFrame(), AttitudeReferenceFrame::xTrueNorthZVertical);

    struct Case {
        int degrees, orientation;
    };
    for (const Case c : {Case{0, 1}, Case{90, 3}, Case{180, 2}, Case{270, 4}, Case{45, 1}})
        EXPECT_EQ(Orientation::interfaceOrientationForRotation(c.degrees), c.orientation) << c.degrees;
}

// Above the horizon: every point in the whole-map and 3D modes, but never a position that is not one
// (an orbit without a solution for the date gives not-a-number coordinates).
TEST(SkyViewController, APositionThatIsNoPlaceIsAboveNoHorizon) {
    TempHome home;
    ControllerFixture f;
    const double nan = std::nan("");
    for (MapMode mode : {MapMode::planetarium, MapMode::wholeMap, MapMode::threeD}) {
        f.sky->setMapMode(mode);
        EXPECT_FALSE(f.sky->isAboveHorizon(Vec3d(nan, nan, nan))) << int(mode);
        EXPECT_FALSE(f.sky->isAboveHorizon(Vec3d(1, nan, 0))) << int(mode);
    }
    f.sky->setMapMode(MapMode::wholeMap);
    EXPECT_TRUE(f.sky->isAboveHorizon(Vec3d(0, 0, -1)));
}
