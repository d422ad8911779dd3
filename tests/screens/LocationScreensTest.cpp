/*
 * Tests for the location screens: the coordinate settings page with its fields, hemisphere
 * buttons, map and location-services switch; the city search over a small SQLite database built
 * from a fixture; and the onboarding page that asks for location access. The LocationScreens
 * fixture installs a fresh Location and a FixedLocationManager whose fix each test sets by hand,
 * and restores the previous Location afterwards. The subclasses wrap the screen under test in a
 * navigation controller and make it appear before each test. After every action that queues work,
 * the tests call drain(), so that pushed screens, alerts and refreshes exist before the assertions
 * look for them.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <sqlite3.h>

#include "ScreensTestSupport.h"
#include "astro/Location.h"
#include "catalog/City.h"
#include "catalog/Connection.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/LocationAuthorization.h"
#include "platform/LocationManager.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "screens/CityViewController.h"
#include "screens/LocationRequestViewController.h"
#include "screens/LocationSettingsViewController.h"
#include "screens/NotificationRequestViewController.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/MapView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TextField.h"
#include "ui/kit/Window.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// Radians per degree (pi / 180). Location stores radians, so the tests convert with this both
// ways.
constexpr double kDeg = 0.017453292519943295;

// Runs the manual main queue's work that is due within the next 2 units of its clock, if such a
// queue is installed. It then delivers pending Qt events. Without this, alerts and pushes that the
// screens schedule asynchronously would not exist yet.
void drain() {
    if (auto* q = manualMainQueue()) q->advance(2);
    QCoreApplication::processEvents();
}

// Mirrors how a screen appears when pushed or shown. The drain lets work started on appearing run
// before the test continues.
void appear(ui::ViewController& screen) {
    screen.beginAppearanceTransition(true, false);
    screen.endAppearanceTransition();
    drain();
}

// A press at point and a release at releaseAt. When the two differ, a move with the left button
// held comes between them, so the map sees a drag rather than a click.
void click(QWidget* widget, QPointF point, QPointF releaseAt) {
    QMouseEvent press(QEvent::MouseButtonPress, point, widget->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    if (releaseAt != point) {
        QMouseEvent move(QEvent::MouseMove, releaseAt, widget->mapToGlobal(releaseAt), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget->mapToGlobal(releaseAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A fresh observer, a location manager without a fix, and the English texts.
class LocationScreens : public ::testing::Test {
protected:
    // The application must exist before any widget is made. The observer in place before the test
    // is kept so that TearDown can put it back.
    void SetUp() override {
        ensureApplication();
        previous = Location::current();
        Location::setCurrent(std::make_shared<Location>());
        LocationManager::setShared(manager);
    }
    // Installs a fresh manager rather than this test's one, so a fix set in one test never reaches
    // the next.
    void TearDown() override {
        LocationManager::setShared(std::make_shared<FixedLocationManager>());
        Location::setCurrent(previous);
    }
    // Takes latitude first but passes longitude first, in the order setWithLongitude expects; both
    // are converted to radians.
    static void place(double latitudeDegrees, double longitudeDegrees) {
        Location::current()->setWithLongitude(longitudeDegrees * kDeg, latitudeDegrees * kDeg);
    }
    TempHome home;
    std::shared_ptr<Location> previous;
    // Starts with no fix; tests assign manager->fix to simulate one arriving.
    std::shared_ptr<FixedLocationManager> manager = std::make_shared<FixedLocationManager>();
};

class LocationSettings : public LocationScreens {
protected:
    // The navigation view is shown at 400 by 640 because the map's size and keyboard focus depend
    // on a visible window.
    void SetUp() override {
        LocationScreens::SetUp();
        navigation = std::make_shared<ui::NavigationController>(screen);
        navigation->view()->resize(400, 640);
        navigation->view()->show();
        appear(*navigation);
        QApplication::processEvents();
    }
    // Replays an edit in the order the screen expects. editingBegan rewrites the field (it drops
    // the degree sign, as the hemisphere test shows), so the typed text must be set after it and
    // before doneEditing applies it.
    void type(ui::TextField* field, const std::string& text) {
        screen->editingBegan(*field);
        field->setText(text);
        screen->doneEditing(field);
    }
    std::shared_ptr<LocationSettingsViewController> screen =
        std::make_shared<LocationSettingsViewController>();
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace

// Parsing alone accepts a surrounding blank, a sign, an exponent and a trailing degree sign, and
// reads an empty field as 0. It refuses commas, hex, inf, nan and overflow. 90.000001 still
// parses: the range is checked later, by the screen.
TEST(CoordinateField, ParsesOnlyWholeNumbers) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    for (const Case& c : {Case{"", 0.0},
                          Case{"  ", 0.0},
                          Case{"12", 12.0},
                          Case{" 30.5 ", 30.5},
                          Case{"-30", -30.0},
                          Case{"+5", 5.0},
                          Case{"1e1", 10.0},
                          Case{"45.", 45.0},
                          Case{".5", 0.5},
                          Case{"48.137430\xC2\xB0", 48.13743},
                          Case{"90.000001", 90.000001},
                          Case{"12abc", std::nullopt},
                          Case{"45,5", std::nullopt},
                          Case{"abc", std::nullopt},
                          Case{"1 2", std::nullopt},
                          Case{"+-5", std::nullopt},
                          Case{"0x10", std::nullopt},
                          Case{"inf", std::nullopt},
                          Case{"nan", std::nullopt},
                          Case{"1e999", std::nullopt}}) {
        EXPECT_EQ(LocationSettingsViewController::parseCoordinate(c.text), c.value) << '"' << c.text << '"';
    }
}

// Fields show only the magnitude; the sign lives in the hemisphere button, whose tag is -1 for
// south or west. Zero counts as north and east.
TEST_F(LocationSettings, FieldsShowMagnitudesWithHemispheres) {
    place(-33.8688, 151.2093);
    screen->update();
    EXPECT_EQ(screen->latitudeField->text(), "33.868800\xC2\xB0");
    EXPECT_EQ(screen->longitudeField->text(), "151.209300\xC2\xB0");
    EXPECT_EQ(screen->latitudeDirectionButton->title(), "S");
    EXPECT_EQ(screen->latitudeDirectionButton->tag, -1);
    EXPECT_EQ(screen->longitudeDirectionButton->title(), "E");
    place(0, 0);
    screen->update();
    EXPECT_EQ(screen->latitudeDirectionButton->title(), "N");
    EXPECT_EQ(screen->longitudeDirectionButton->title(), "E");
    EXPECT_EQ(screen->title(), "Location");
    EXPECT_EQ(screen->selectCityButton->title(), "Find");
    EXPECT_NE(screen->declinationLabel->text().find("Magnetic Declination"), std::string::npos);
    saveGrab(navigation->view(), "location-settings");
}

// Typing 90 is clamped 1e-4 radian short of the pole: pi/2 - 0.0001 = 1.5706963267948966, which
// shows as 90 - 0.005730 = 89.994270 degrees. Longitude 180 is clamped the same way. Typing a
// coordinate switches location services off.
TEST_F(LocationSettings, TypedCoordinatesAreClampedOrRefused) {
    Location::current()->useLocationManager = true;
    type(screen->latitudeField, "90");
    EXPECT_DOUBLE_EQ(Location::current()->latitude, 1.5706963267948966);
    EXPECT_FALSE(Location::current()->useLocationManager);
    type(screen->longitudeField, "180");
    EXPECT_DOUBLE_EQ(Location::current()->longitude, 3.141492653589793);
    EXPECT_EQ(screen->latitudeField->text(), "89.994270\xC2\xB0");
    EXPECT_EQ(screen->longitudeField->text(), "179.994270\xC2\xB0");

    // A negative number flips the hemisphere.
    type(screen->latitudeField, "-30");
    // The minus sign goes to the button (S) and the field keeps only 30.
    EXPECT_EQ(screen->latitudeField->text(), "30.000000\xC2\xB0");
    EXPECT_EQ(screen->latitudeDirectionButton->title(), "S");
    EXPECT_NEAR(Location::current()->latitude, -30 * kDeg, 1e-12);

    // Out of range: nothing changes, quietly.
    for (const char* text : {"90.000001", "-91"}) {
        // A value beyond 90 or -90 is refused silently: no alert (checked below), the latitude
        // unchanged and the field restored.
        type(screen->latitudeField, text);
        EXPECT_NEAR(Location::current()->latitude, -30 * kDeg, 1e-12) << text;
        EXPECT_EQ(screen->latitudeField->text(), "30.000000\xC2\xB0");
    }
    // 180 is clamped, but 180.5 is refused like the out-of-range latitudes.
    type(screen->longitudeField, "180.5");
    EXPECT_EQ(screen->longitudeField->text(), "179.994270\xC2\xB0");
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // Not a number: refused with a message, and the fields return to the stored place.
    for (const char* text : {"12abc", "45,5"}) {
        // Text that does not parse does raise an alert. choose(0) closes it, and the drain lets
        // the dismissal finish before the check.
        type(screen->latitudeField, text);
        EXPECT_NEAR(Location::current()->latitude, -30 * kDeg, 1e-12) << text;
        EXPECT_EQ(screen->latitudeField->text(), "30.000000\xC2\xB0");
        auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
        ASSERT_NE(alert, nullptr) << text;
        EXPECT_EQ(alert->message(), LocationSettingsViewController::invalidNumberMessage());
        alert->choose(0);
        drain();
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

// A hemisphere button applies the magnitude in the field with the new sign at once.
TEST_F(LocationSettings, HemisphereButtonsApplyAtOnce) {
    // Latitude 48 N, longitude 11 E to begin with.
    place(48, 11);
    screen->update();
    screen->editingBegan(*screen->longitudeField);
    // While the field is being edited it holds the plain number, without the degree sign.
    EXPECT_EQ(screen->longitudeField->text(), "11.000000");
    // The flip is applied straight away, using the magnitude in the field: 11 becomes -11 degrees
    // without doneEditing.
    screen->longitudeDirectionButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(screen->longitudeDirectionButton->tag, -1);
    EXPECT_EQ(screen->longitudeDirectionButton->title(), "W");
    EXPECT_NEAR(Location::current()->longitude, -11 * kDeg, 1e-12);
    screen->latitudeDirectionButton->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_NEAR(Location::current()->latitude, -48 * kDeg, 1e-12);
    EXPECT_EQ(screen->latitudeField->text(), "48.000000\xC2\xB0");
}

// The map centres on the observer with a 10-degree span; a click at a pixel sets that place, a drag does not.
TEST_F(LocationSettings, ClickOnTheMapSetsThePlace) {
    // Location services are on before the click, to show that choosing on the map turns them off.
    place(10, 20);
    Location::current()->useLocationManager = true;
    screen->centerOnPin();
    ui::MapView* map = screen->mapView;
    ASSERT_EQ(map->width(), 400);
    ASSERT_GT(map->height(), 400);
    // The span covers the smaller side, which is the 400-pixel width here: 10 / 400 = 0.025 degree
    // per pixel.
    const double scale = map->degreesPerPixel(); // 10 degrees over the smaller side
    EXPECT_DOUBLE_EQ(scale, 10.0 / 400);
    const QPointF centre(map->width() / 2.0, map->height() / 2.0);

    // 100 pixels right and 80 up: longitude 20 + 100 * 0.025 = 22.5, latitude 10 + 80 * 0.025 =
    // 12. The latitude rises because screen y grows downward.
    click(map, centre + QPointF(100, -80), centre + QPointF(100, -80));
    EXPECT_NEAR(Location::current()->longitude / kDeg, 22.5, 1e-9);
    EXPECT_NEAR(Location::current()->latitude / kDeg, 12.0, 1e-9);
    EXPECT_FALSE(Location::current()->useLocationManager);
    EXPECT_FALSE(screen->locationServicesSwitch->isOn());
    EXPECT_EQ(screen->latitudeField->text(), "12.000000\xC2\xB0");
    EXPECT_NEAR(map->annotation()->longitude, 22.5, 1e-9);

    // A drag pans the map and leaves the place.
    click(map, centre, centre + QPointF(-40, 0));
    EXPECT_NEAR(Location::current()->longitude / kDeg, 22.5, 1e-9);
    // Dragging 40 pixels left moves the view east by 40 * 0.025 = 1 degree, to centre 21, while
    // the observer stays at 22.5.
    EXPECT_NEAR(map->region().center.longitude, 20 + 40 * scale, 1e-9);

    // Across the date line the longitude wraps.
    map->setRegion({{0, 179}, 10, 10});
    // 80 pixels right of 179 is 179 + 2 = 181, which wraps to -179.
    click(map, centre + QPointF(80, 0), centre + QPointF(80, 0));
    EXPECT_NEAR(Location::current()->longitude / kDeg, -179, 1e-9);
    saveGrab(map, "location-map");
}

TEST_F(LocationSettings, LocationServicesSwitch) {
    place(1, 2);
    screen->locationServicesSwitch->setOn(true);
    // The switch is set first because toggleLocationServices reads its state.
    screen->toggleLocationServices();
    EXPECT_TRUE(Location::current()->useLocationManager);
    // With no fix yet the hand-set place is kept.
    EXPECT_NEAR(Location::current()->latitude / kDeg, 1, 1e-9); // no fix yet: the place stays
    manager->fix = GeoCoordinate{-41.2865, 174.7762};
    // The fix reaches the observer and the fields on the next update.
    screen->update();
    EXPECT_NEAR(Location::current()->latitude / kDeg, -41.2865, 1e-9);
    EXPECT_EQ(screen->longitudeField->text(), "174.776200\xC2\xB0");
    EXPECT_TRUE(screen->locationServicesSwitch->isOn());
}

// Tab into a coordinate field and out of it without typing: location services stay as they were and
// the place keeps every digit (the field shows six decimals); a number typed there still applies.
TEST_F(LocationSettings, LeavingAFieldWithoutTypingChangesNothing) {
    // Tab focus and key events need the window to be active. The loop waits up to 200 rounds of 10
    // ms for the platform to activate it.
    QWidget* window = navigation->view();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    for (int i = 0; i < 200 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), window);
    // Focusing by Tab starts editing, and the Tab press moves focus on, which ends editing. No
    // text is typed in between.
    auto tabThrough = [&](ui::TextField* field) {
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(field->text().find("\xC2\xB0"), std::string::npos) << "the degree sign stays while editing";
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        drain();
        ASSERT_NE(QApplication::focusWidget(), field);
        EXPECT_FALSE(field->isEditing());
    };
    struct Case {
        const char* name;
        bool services;
    };
    for (const Case& c : {Case{"location services on", true}, Case{"a place set by hand", false}}) {
        SCOPED_TRACE(c.name);
        // More digits than the six the field shows. A field that reapplied its rounded text on
        // leaving would change the stored value, and the exact comparisons below would catch it.
        const GeoCoordinate where{-33.86881234567, 151.20931234567};
        place(where.latitude, where.longitude);
        // In the services case the fix equals the place, so an update cannot move the observer
        // either.
        manager->fix = c.services ? std::optional<GeoCoordinate>(where) : std::nullopt;
        Location::current()->useLocationManager = c.services;
        screen->update();
        // Compared exactly, not with a tolerance, because any rounding counts as a change.
        const double latitude = Location::current()->latitude, longitude = Location::current()->longitude;
        for (ui::TextField* field : {screen->latitudeField, screen->longitudeField}) {
            tabThrough(field);
            EXPECT_EQ(Location::current()->useLocationManager, c.services);
            EXPECT_EQ(screen->locationServicesSwitch->isOn(), c.services);
            EXPECT_EQ(Location::current()->latitude, latitude);
            EXPECT_EQ(Location::current()->longitude, longitude);
        }
        EXPECT_EQ(screen->latitudeField->text(), "33.868812\xC2\xB0");
        EXPECT_EQ(screen->latitudeDirectionButton->title(), "S");
        EXPECT_EQ(screen->longitudeField->text(), "151.209312\xC2\xB0");
    }
    // Typed, the field applies at once on leaving it, and the place is then set by hand.
    Location::current()->useLocationManager = true;
    screen->latitudeField->setFocus(Qt::TabFocusReason);
    screen->latitudeField->setText("12.5");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(screen->latitudeField, &press);
    drain();
    EXPECT_NEAR(Location::current()->latitude, -12.5 * kDeg, 1e-12);
    EXPECT_FALSE(Location::current()->useLocationManager);
    EXPECT_FALSE(screen->locationServicesSwitch->isOn());
    window->clearFocus();
}

// ---- city search ----

namespace {

class CitySearch : public LocationScreens {
protected:
    void SetUp() override {
        LocationScreens::SetUp();
        // Builds the test database from the fixture SQL. The writer is released before
        // City::openDatabase reads the same file.
        const auto path = dir.path() / "cities.db";
        auto writer = Connection::open(path.string(), kOpenReadWriteCreate);
        writer->executescript(readTextFile(fixturePath("cities/fixture.sql")));
        writer.reset();
        // The settings page is the root and the city search sits on top of it, so choosing a city
        // should pop back to settings.
        navigation = std::make_shared<ui::NavigationController>(settings);
        navigation->view()->resize(400, 640);
        appear(*navigation);
        navigation->pushViewController(screen, false);
        drain();
        screen->db = City::openDatabase(path);
        // Counts every statement SQLite starts on the screen's connection. The callback adds one
        // to the int passed as its context, so the tests can assert that short queries run
        // nothing.
        sqlite3_trace_v2(
            screen->db->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void*) {
                ++*static_cast<int*>(context);
                return 0;
            },
            &statements);
    }
    TempDir dir;
    int statements = 0;
    std::shared_ptr<LocationSettingsViewController> settings =
        std::make_shared<LocationSettingsViewController>();
    std::shared_ptr<CityViewController> screen = std::make_shared<CityViewController>();
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace

TEST_F(CitySearch, OneCharacterRunsNoQuery) {
    screen->searchBar->typeText("M");
    EXPECT_EQ(statements, 0);
    EXPECT_TRUE(screen->cities.empty());
    // One character stored in two UTF-8 bytes: the minimum length is counted in characters, not
    // bytes.
    screen->searchBar->typeText("\xC3\x9C"); // one scalar of two bytes
    EXPECT_EQ(statements, 0);
    screen->searchBar->typeText("Mu");
    EXPECT_GT(statements, 0);
    EXPECT_EQ(screen->cities.size(), 1u);
}

TEST_F(CitySearch, FoldedQueryFindsThePlaceAndChoosingItMovesTheObserver) {
    Location::current()->useLocationManager = true;
    int callbacks = 0;
    screen->callback = [&] { ++callbacks; };
    // Upper case with an umlaut still finds the one row for Munich, so the query is folded before
    // it is matched.
    screen->searchBar->typeText("MÜNCHEN");
    ASSERT_EQ(screen->cities.size(), 1u);
    EXPECT_EQ(screen->tableView->numberOfRows(0), 1);
    std::unique_ptr<ui::TableCell> cell(screen->cellForRow(*screen->tableView, {0, 0}));
    EXPECT_EQ(cell->reuseIdentifier(), "city_cell");
    EXPECT_EQ(cell->textLabel()->text(), "Munich");
    EXPECT_EQ(cell->detailTextLabel()->text(), "Bavaria, Germany \U0001F1E9\U0001F1EA");
    EXPECT_EQ(screen->title(), "Select City");
    saveGrab(navigation->view(), "city-search");

    // Choosing a row moves the observer, turns location services off, calls the callback once and
    // pops back to settings.
    screen->tableView->userSelectedRow({0, 0});
    drain();
    EXPECT_NEAR(Location::current()->latitude / kDeg, 48.13743, 1e-9);
    EXPECT_NEAR(Location::current()->longitude / kDeg, 11.57549, 1e-9);
    EXPECT_FALSE(Location::current()->useLocationManager);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(navigation->topViewController(), settings.get());
}

namespace {
// A key as the window hands it over: to the focused widget, then up its parents until one takes it.
void keyToFocus(Qt::Key key, const QString& text = {}) {
    // The key goes to whichever widget has focus now.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // The release goes to the focus widget after the press (Enter may have moved it), or to the
    // original one if nothing has focus.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : focus, &release);
}
} // namespace

// As in the catalogue's search: typing highlights the first place, Up and Down move the highlight, Enter
// chooses the highlighted place.
TEST_F(CitySearch, TheArrowsMoveThroughThePlacesAndEnterChoosesOne) {
    // A real window is used so that keys reach the search field through focus as they would for a
    // user.
    ui::Window window;
    window.resize(400, 640);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    for (int i = 0; i < 200 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    screen->searchBar->becomeFirstResponder();
    ASSERT_EQ(QApplication::focusWidget(), screen->searchBar->textField());
    for (const char* letter : {"s", "p", "r", "i", "n", "g"})
        keyToFocus(Qt::Key(QChar(letter[0]).toUpper().unicode()), letter);
    EXPECT_EQ(screen->searchBar->text(), "spring");
    ASSERT_GT(screen->cities.size(), 2u);
    // Typing alone highlights the first place. Down, Down, Up then leaves row 1, whose city Enter
    // chooses.
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    keyToFocus(Qt::Key_Down);
    keyToFocus(Qt::Key_Down);
    keyToFocus(Qt::Key_Up);
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), (ui::IndexPath{0, 1}));
    const City chosen = screen->cities[1];
    keyToFocus(Qt::Key_Return);
    drain();
    EXPECT_NEAR(Location::current()->latitude / kDeg, chosen.latitude, 1e-9);
    EXPECT_NEAR(Location::current()->longitude / kDeg, chosen.longitude, 1e-9);
    EXPECT_EQ(navigation->topViewController(), settings.get());
    window.hide();
}

TEST_F(CitySearch, CancelClearsTheListAndKeepsTheText) {
    screen->searchBar->typeText("spring");
    // "spring" matches 100 places in the fixture, and the first of them is Springfield 150.
    EXPECT_EQ(screen->cities.size(), 100u);
    EXPECT_EQ(screen->cities.front().name, "Springfield 150");
    // Cancel empties the list but leaves the query text in the bar.
    screen->searchBar->cancelButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(screen->cities.empty());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
    EXPECT_EQ(screen->searchBar->text(), "spring");
}

TEST_F(CitySearch, AQueryWithoutPlacesSaysNoResults) {
    screen->searchBar->typeText("Zzqx");
    EXPECT_TRUE(screen->cities.empty());
    // With no match the table still has one row, the disabled "No results" cell.
    ASSERT_EQ(screen->tableView->numberOfRows(0), 1);
    std::unique_ptr<ui::TableCell> cell(screen->cellForRow(*screen->tableView, {0, 0}));
    EXPECT_EQ(cell->textLabel()->text(), "No results");
    EXPECT_FALSE(cell->isEnabled());
    // Choosing that row moves nobody.
    const double latitude = Location::current()->latitude;
    screen->didSelectRow(*screen->tableView, {0, 0});
    EXPECT_EQ(Location::current()->latitude, latitude);
    // Too short a query is no search: nothing is said.
    screen->searchBar->typeText("Z");
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
    screen->searchBar->typeText("Mu");
    EXPECT_EQ(screen->tableView->numberOfRows(0), 1);
    EXPECT_EQ(screen->cities.size(), 1u);
}

TEST_F(CitySearch, LiteralUnderscoreAndMissingNames) {
    // The single match shows that the underscore is taken literally, not as a one-character
    // wildcard.
    screen->searchBar->typeText("Under_");
    ASSERT_EQ(screen->cities.size(), 1u);
    EXPECT_EQ(screen->cities[0].name, "Under_score");
    screen->searchBar->typeText("nowhere");
    ASSERT_EQ(screen->cities.size(), 1u);
    // With no region or country name the detail text is the flag alone.
    EXPECT_EQ(CityViewController::detailText(screen->cities[0]), "\U0001F1FF\U0001F1FF");
    City lower;
    // A lower-case country code still yields the flag.
    lower.country_code = "us";
    lower.admin_name = "Ohio";
    lower.country_name = "United States";
    EXPECT_EQ(CityViewController::detailText(lower), "Ohio, United States \U0001F1FA\U0001F1F8");
}

// A built-in city list that is damaged (its pages overwritten, or no database at all) or missing says so in
// the one row, where a sound list would say "No results"; the screen opens the bundle's file itself.
TEST_F(CitySearch, ADamagedOrMissingCityListSaysSo) {
    // Larger than 4096 bytes, so that overwriting from byte 100 (the end of SQLite's file header)
    // reaches pages beyond the first.
    const std::string fixture = readTextFile(dir.path() / "cities.db");
    ASSERT_GT(fixture.size(), 4096u);
    // The bundle folder is put back however the test ends.
    struct KeepResources {
        // The bundle folder variable is restored in the destructor even if an ASSERT ends the test
        // early.
        const char* previous = std::getenv("ORVELLA_RESOURCES");
        std::string kept = previous ? previous : "";
        ~KeepResources() {
            if (previous)
                setenv("ORVELLA_RESOURCES", kept.c_str(), 1);
            else
                unsetenv("ORVELLA_RESOURCES");
        }
    } keepResources;
    enum class Fault { pagesOverwritten, notADatabase, missing };
    for (Fault fault : {Fault::pagesOverwritten, Fault::notADatabase, Fault::missing}) {
        TempDir bundle;
        std::string bytes = fixture;
        // Keeps the header and destroys every page after it.
        if (fault == Fault::pagesOverwritten) std::fill(bytes.begin() + 100, bytes.end(), '\xA5');
        if (fault == Fault::notADatabase) bytes = std::string(8192, 'x');
        // In the missing case no file is written at all.
        if (fault != Fault::missing) std::ofstream(bundle.path() / "cities.db", std::ios::binary) << bytes;
        setenv("ORVELLA_RESOURCES", bundle.path().c_str(), 1);
        // A new screen, given no db, so it opens cities.db from the folder named in
        // ORVELLA_RESOURCES.
        auto damaged = std::make_shared<CityViewController>();
        navigation->pushViewController(damaged, false);
        drain();
        damaged->searchBar->typeText("Munich");
        EXPECT_TRUE(damaged->cities.empty());
        ASSERT_EQ(damaged->tableView->numberOfRows(0), 1) << int(fault);
        std::unique_ptr<ui::TableCell> cell(damaged->cellForRow(*damaged->tableView, {0, 0}));
        EXPECT_EQ(cell->textLabel()->text(), "The city list cities.db cannot be read: reinstall Orvella")
            << int(fault);
        // Popped so that each fault starts again from the plain search screen.
        navigation->popViewController(false);
        drain();
    }
}

// The built-in database behind the screen, in the interface language.
TEST_F(CitySearch, BuiltInDatabaseInGerman) {
    // Called without a path, it opens the database shipped with the program.
    screen->db = City::openDatabase();
    ASSERT_TRUE(screen->db);
    Translate::setTranslateLanguage("de");
    screen->searchForQuery("München");
    // English is restored before any ASSERT can end the test and leave German in place.
    Translate::setTranslateLanguage("en");
    ASSERT_FALSE(screen->cities.empty());
    EXPECT_EQ(screen->cities[0].name, "Munich");
    // The query in German finds the city. The country name comes back in German, while the name
    // field still reads "Munich".
    EXPECT_EQ(screen->cities[0].country_name, "Deutschland");
}

TEST_F(LocationSettings, FindOpensTheCitySearch) {
    screen->selectCityButton->sendActions(ui::ControlEvent::touchUpInside);
    drain();
    EXPECT_NE(dynamic_cast<CityViewController*>(navigation->topViewController()), nullptr);
}

// ---- onboarding ----

namespace {

class Onboarding : public LocationScreens {
protected:
    void SetUp() override {
        LocationScreens::SetUp();
        Translate::setup(); // the English texts
        // Clearing the stored answer and the service status makes the status start as
        // notDetermined.
        UserDefaults::standard().remove(LocationAuthorization::storedAnswerKey());
        LocationAuthorization::setServiceStatus(std::nullopt);
        navigation = std::make_shared<ui::NavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        navigation->view()->resize(400, 640);
        appear(*navigation);
    }
    void TearDown() override {
        // Both are cleared again before the base class puts the observer back.
        UserDefaults::standard().remove(LocationAuthorization::storedAnswerKey());
        LocationAuthorization::setServiceStatus(std::nullopt);
        LocationScreens::TearDown();
    }
    bool showsNotificationRequest() const {
        return dynamic_cast<NotificationRequestViewController*>(navigation->topViewController()) != nullptr;
    }
    std::shared_ptr<LocationRequestViewController> screen = std::make_shared<LocationRequestViewController>();
    std::shared_ptr<ui::NavigationController> navigation;
};

} // namespace

TEST_F(Onboarding, EitherAnswerLeadsToTheNotificationRequest) {
    EXPECT_EQ(screen->title(), "Location");
    EXPECT_EQ(screen->messageLabel->text().find("$APP_NAME"), std::string::npos);
    EXPECT_NE(screen->messageLabel->text().find(AppInfo::appFullName()), std::string::npos);
    EXPECT_EQ(screen->continueImageName(), "chevron-right");
    saveGrab(navigation->view(), "location-request");
    for (std::size_t choice : {0u, 1u}) {
        // Each round starts from the request page with no stored answer, so the prompt is shown
        // again.
        UserDefaults::standard().remove(LocationAuthorization::storedAnswerKey());
        navigation->popToRootViewController(false);
        drain();
        ASSERT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::notDetermined);
        screen->continueButton->sendActions(ui::ControlEvent::touchUpInside);
        drain();
        auto* prompt = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
        ASSERT_NE(prompt, nullptr);
        EXPECT_FALSE(showsNotificationRequest());
        // Choice 0 ends as denied and choice 1 as authorizedWhenInUse. Either way the notification
        // request is pushed as the second screen.
        prompt->choose(choice);
        drain();
        EXPECT_TRUE(showsNotificationRequest()) << choice;
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(LocationAuthorization::status(), choice == 0
                                                       ? LocationAuthorizationStatus::denied
                                                       : LocationAuthorizationStatus::authorizedWhenInUse);
    }
}

TEST_F(Onboarding, AnsweredBeforeLeadsOnAtOnce) {
    // Answered in an earlier run: stored, nothing announced.
    UserDefaults::standard().set(LocationAuthorization::storedAnswerKey(), Value(2));
    EXPECT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::denied);
    screen->continueButton->sendActions(ui::ControlEvent::touchUpInside);
    drain();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(showsNotificationRequest());
}

TEST_F(Onboarding, ServiceRefusalOverridesAGrant) {
    // The system's denial wins over a grant stored in the program.
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
    LocationAuthorization::setServiceStatus(LocationAuthorizationStatus::denied);
    EXPECT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::denied);
    // A grant from the system does not raise the level: the status falls back to the stored
    // authorizedWhenInUse.
    LocationAuthorization::setServiceStatus(LocationAuthorizationStatus::authorizedAlways); // cannot grant
    EXPECT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::authorizedWhenInUse);
}
