/*
 * Gives the screen tests one headless QApplication, a solar system freshly loaded for each test
 * with the observer at Greenwich and the sky view's camera on it, and PNG grabs of widgets. SetUp
 * saves the current location; TearDown restores it, clears the shared sky view and resets the
 * moving objects.
 */
#include "ScreensTestSupport.h"

#include <filesystem>

#include <QApplication>
#include <QWidget>

#include "MainQueueAtTheEnd.h"
#include "astro/Location.h"
#include "foundation/Mat.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella::test {

void ensureApplication() {
    emptyMainQueueAtTheEnd();
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they are static to outlive it.
    static int argc = 1;
    static char name[] = "orvella_screens_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

void SolarSystemScreenTest::SetUp() {
    ensureApplication();
    previousLocation = Location::current();
    // Stars load once per process; the moving objects are reset and reloaded for every test.
    static bool starsOpen = false;
    if (!starsOpen) Star::loadStars(); // the built-in catalogue: the Sun and the named stars
    starsOpen = true;
    MovingObject::resetAll();
    MovingObject::registerWithObjectModel();
    MovingObject::loadPlanets();
    MovingObject::loadMoons();
    const double deg = M_PI / 180;
    auto greenwich = std::make_shared<Location>(51.4769 * deg, -0.0005 * deg, MovingObject::homePlanet());
    Location::setCurrent(greenwich);
    // Bodies are moved to the sky view's date before the camera reads their positions.
    MovingObject::updateAllToTime(sky->date);
    sky->camera =
        MovingObject::homePlanet()->positionAtTime(sky->date) + greenwich->positionAtTime(sky->date);
    SkyViewState::setShared(sky);
}

void SolarSystemScreenTest::TearDown() {
    SkyViewState::setShared(nullptr);
    Location::setCurrent(previousLocation);
    MovingObject::resetAll();
}

void saveGrab(QWidget* widget, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / "grabs";
    // Does nothing when the folder already exists.
    std::filesystem::create_directories(dir);
    widget->grab().toImage().save(QString::fromStdString((dir / (name + ".png")).string()));
}

} // namespace orvella::test
