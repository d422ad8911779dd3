// The program's own window under a virtual X server: start-up as the program runs it, the real sky
// view, the real screens. Each test runs in a process of its own (one window per process).

// GLib's headers first: after Qt's, its "signals" keyword would break them.
#include <gio/gio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "MainQueueAtTheEnd.h"
#include "MarkedPressureFile.h"
#include "TestSupport.h"
#include "app/Orientation.h"
#include "app/SkyView.h"
#include "app/SkyViewController.h"
#include "app/SummaryBoxViewController.h"
#include "app/services/LocationVerification.h"
#include "catalog/Cache.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/PressureStallTrigger.h"
#include "platform/Styles.h"
#include "platform/UserDefaults.h"
#include "render/GeneralShader.h"
#include "render/Renderer.h"
#include "render/TextureCache.h"
#include "screens/AlmanacViewController.h"
#include "screens/CatalogRootViewController.h"
#include "screens/CityViewController.h"
#include "screens/LocationSettingsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "screens/settings/FeedbackViewController.h"
#include "screens/settings/SettingsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/DesktopServices.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "shell/SkyComposition.h"
#include "shell/TimeControlViewController.h"
#include "sky/DeepSkyObject.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/AnnounceView.h"
#include "ui/Button.h"
#include "ui/DatePickerViewController.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Button.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Label.h"
#include "ui/kit/MonthCalendar.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/Window.h"

using namespace orvella;
using Menu = MainScreenViewController::Menu;

namespace {

QApplication& application() {
    test::emptyMainQueueAtTheEnd();
    static int argc = 1;
    static char name[] = "orvella_shell_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv); // lives for the whole run
    return *app;
}

// How long a page, a search or a selection may take to come: only a guard against a hang. At rest they
// come within a second; the sanitizer build on a machine busy four times over takes tens of seconds.
constexpr double kStateWait = 120;

// Runs the event loop until the condition holds or `seconds` pass.
bool runUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

// Counts the paint events of the widgets of one window.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    long long count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(object); w && w->window() == window_) ++count;
        return false;
    }

private:
    QWidget* window_;
};

// Runs the event loop until what a tap started has ended (no slide or fade runs, nothing is queued) and
// the window has been painted since: the screen as the user sees it, with no guess at how long that takes.
bool settle(QWidget* window) {
    PaintCounter paints(window);
    const bool still = runUntil([] { return !ui::Animation::anyRunning(); }, 5);
    QApplication::sendPostedEvents();
    const long long before = paints.count;
    window->update();
    // (No paint within half a second, what the walk used to wait blindly: the window is taken as it is.)
    runUntil([&] { return paints.count > before; }, 0.5);
    return still;
}

// The memory pressure file that the program's start-up sets its trigger on, here the test's own, which
// only the test marks. The machine's /proc/pressure/memory is never opened, so the machine's own memory
// pressure never reaches a window test: on a busy machine a real stall would warn now and then, and a
// test's warning within the quiet interval after it would be taken for that same warning, never heard.
struct OwnPressureFile : test::MarkedPressureFile {
    OwnPressureFile() : previous(PressureStallTrigger::setMemoryFileOpener(opener())) {}
    ~OwnPressureFile() { PressureStallTrigger::setMemoryFileOpener(std::move(previous)); }
    PressureStallTrigger::Opener previous;
};

// The window as the program opens it, on a fresh documents folder; the first-run pages are left out
// here (they would cover the sky) and looked at on their own. Its memory pressure file is the test's own.
struct ProgramWindow {
    OwnPressureFile pressure; // (first: the program's start-up opens it)
    test::TempHome home;
    AppDelegate* delegate = nullptr;
    std::function<std::shared_ptr<ui::ViewController>()> firstRunPage;

    ProgramWindow() {
        application();
        installBaseServices();
        // The home's place was checked just now: a fresh home without a position is otherwise asked to
        // "Verify Location" 90 s into its run, and on a slow machine that alert would come in the middle
        // of a test and hold the keyboard.
        UserDefaults::standard().set(LocationVerification::kLastCheckKey, Value(now()));
        delegate = new AppDelegate();
        delegate->initialSize = QSize(1024, 700);
        installSkyComposition(/*offscreen=*/false);
        installDesktopServices();
        firstRunPage = MainScreenViewController::sharedServices().makeLocationRequest;
        MainScreenViewController::sharedServices().makeLocationRequest = nullptr;
        installRunChecks(LaunchOptions{}, *delegate);
        delegate->applicationDidFinishLaunching();
    }
    ~ProgramWindow() {
        Styles::setUseRedMode(false);
        delegate->window()->hide();
        // A test that ends before start-up has (its wait for the sky failed on a starved machine) ends
        // start-up's threads as the program's own end does: the end of the run is announced, so that the
        // steps give up, and they are waited for. Left running they would use what the end of the
        // process takes away, and the test would end in their fault rather than with its own message.
        if (SetupWorker& setup = SetupWorker::shared(); setup.started() && !setup.over())
            delegate->applicationWillTerminate();
        endStartUp();
    }
    std::shared_ptr<MainScreenViewController> main() const { return MainScreenViewController::shared(); }
    SkyView* skyView() const {
        auto& controller = MainScreenViewController::sharedSky().controller;
        return controller ? dynamic_cast<SkyView*>(controller->view()) : nullptr;
    }
    // Start-up done, the main screen shown and the sky drawn.
    bool waitForSky() {
        return runUntil(
            [&] {
                // The sky first: asking for the main screen makes it, and one made before set-up has
                // made the sky view would hold no sky.
                return skyView() && delegate->window()->rootViewController() == main().get() &&
                       skyView()->frameCount() > 2;
            },
            120);
    }
    QImage grab() const {
        QWidget* window = delegate->window();
        return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    void openMenu(Menu menu) {
        if (main()->displayedMenu != menu) main()->tabButtonTappedWithSender(int(menu));
        settle(delegate->window());
    }
};

// Every text the window shows on its visible labels, buttons and fields, with the widget's font.
struct ShownText {
    std::string where;
    QString text;
    QFont font;
};

std::vector<ShownText> shownTexts(QWidget* root) {
    std::vector<ShownText> out;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisible()) continue;
        const std::string where = w->metaObject()->className();
        if (auto* label = qobject_cast<QLabel*>(w)) out.push_back({where, label->text(), label->font()});
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            out.push_back({where, button->text(), button->font()});
        if (auto* field = qobject_cast<QLineEdit*>(w)) {
            out.push_back({where, field->text(), field->font()});
            out.push_back({where, field->placeholderText(), field->font()});
        }
        if (!w->toolTip().isEmpty()) out.push_back({where + " tooltip", w->toolTip(), QApplication::font()});
    }
    return out;
}

// The characters of the window's texts that no font (nor its fallbacks) can draw, each once, with where.
std::set<std::string> missingGlyphs(QWidget* root) {
    std::set<std::string> missing;
    for (const ShownText& shown : shownTexts(root)) {
        const QFontMetrics metrics(shown.font);
        for (char32_t c : shown.text.toUcs4()) {
            // Layout characters draw nothing; the joiners and selectors of emoji sequences neither.
            if (c < 0x20 || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || QChar::isSpace(c)) continue;
            if (metrics.inFontUcs4(c)) continue;
            std::ostringstream s;
            s << "U+" << std::hex << std::uppercase << unsigned(c) << " in \""
              << shown.text.left(40).toStdString() << "\" (" << shown.where << ", "
              << shown.font.family().toStdString() << ")";
            missing.insert(s.str());
        }
    }
    return missing;
}

// Visible widgets that fill their background automatically but have no background of their own (a
// translucent one): Qt takes them as opaque and paints nothing beneath them, and they paint nothing, so
// whatever was on screen there before stays (an old value under a new one, the page beneath).
std::set<std::string> contradictoryFills(QWidget* root, const std::string& screen) {
    std::set<std::string> found;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets)
        if (w->isVisible() && w->autoFillBackground() && w->testAttribute(Qt::WA_NoSystemBackground) &&
            !w->testAttribute(Qt::WA_OpaquePaintEvent))
            found.insert(screen + ": " + w->metaObject()->className() + " " + typeid(*w).name());
    return found;
}

// The kit's widgets have no meta-object of their own: found by their C++ type.
template <class T> T* visibleWidget(QWidget* root) {
    if (auto* w = dynamic_cast<T*>(root); w && w->isVisible()) return w;
    for (QWidget* child : root->findChildren<QWidget*>())
        if (auto* w = dynamic_cast<T*>(child); w && w->isVisible()) return w;
    return nullptr;
}

ui::TableView* visibleTable(QWidget* root) {
    return visibleWidget<ui::TableView>(root);
}

// The first pixels whose green or blue is above a tenth of their red (a unit of rounding allowed).
struct Leak {
    int count = 0;
    std::string examples;
};

Leak colourLeaks(const QImage& image) {
    Leak leak;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (10 * g <= r + 10 && 10 * b <= r + 10) continue;
            if (++leak.count <= 8) {
                std::ostringstream s;
                s << " (" << x << "," << y << ")=" << r << "/" << g << "/" << b;
                leak.examples += s.str();
            }
        }
    return leak;
}

// Checks the window (its glyphs; in night vision its colours too), then follows the rows of the top
// screen's table that push a screen, to `depth` levels (at most `perTable` rows of each table).
void walk(ProgramWindow& program, ui::NavigationController& navigation, int depth, int perTable,
          std::set<std::string>& missing, int& screens, std::set<std::string>& colourful,
          std::set<std::string>& fills) {
    QWidget* window = program.delegate->window();
    const auto found = missingGlyphs(window);
    missing.insert(found.begin(), found.end());
    ++screens;
    {
        ui::ViewController* shown = navigation.topViewController();
        const auto contradictions =
            contradictoryFills(window, shown ? typeid(*shown).name() : std::string("?"));
        fills.insert(contradictions.begin(), contradictions.end());
    }
    // Each screen's picture, to look at: <build>/tests/shell/screens/<palette>-<n>.png.
    QDir().mkpath(QString(ORVELLA_TEST_BINARY_DIR) + "/screens");
    const QImage picture = program.grab();
    picture.save(QString("%1/screens/%2-%3.png")
                     .arg(ORVELLA_TEST_BINARY_DIR, Styles::useRedMode() ? "red" : "normal")
                     .arg(screens));
    if (Styles::useRedMode()) {
        ui::ViewController* shown = navigation.topViewController();
        if (const Leak leak = colourLeaks(picture); leak.count > 0)
            colourful.insert(std::string(shown ? typeid(*shown).name() : "?") + " (screen " +
                             std::to_string(screens) + "):" + leak.examples);
    }
    if (depth == 0) return;
    ui::ViewController* top = navigation.topViewController();
    // The feedback rows hand pages and mail to the desktop: not followed.
    if (dynamic_cast<FeedbackViewController*>(top)) return;
    ui::TableView* table = top ? visibleTable(top->view()) : nullptr;
    if (!table) return;
    int visited = 0;
    for (int section = 0; section < table->numberOfSections(); ++section)
        for (int row = 0; row < table->numberOfRows(section) && visited < perTable; ++row, ++visited) {
            const std::size_t before = navigation.viewControllers().size();
            table->userSelectedRow({section, row});
            settle(window);
            if (auto* presenter = navigation.topViewController();
                presenter && presenter->presentedViewController()) {
                const auto inAlert = missingGlyphs(window);
                missing.insert(inAlert.begin(), inAlert.end());
                presenter->dismissAnimated(false);
                settle(window);
            }
            if (navigation.viewControllers().size() > before) {
                walk(program, navigation, depth - 1, perTable, missing, screens, colourful, fills);
                while (navigation.viewControllers().size() > before)
                    navigation.popViewController(false);
                settle(window);
            }
        }
}

std::string describe(const std::set<std::string>& missing) {
    std::string out;
    for (const auto& m : missing)
        out += "  " + m + "\n";
    return out;
}

MovingObjectPtr planetNamed(const std::string& name) {
    for (const auto& planet : MovingObject::planets())
        if (planet->name() == name) return planet;
    return nullptr;
}

} // namespace

TEST(InterfaceWindow, NightVisionLeavesNoColourButRedInTheWindow) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    // The Moon high in the sky (the sky's clock set to the next such hour), zoomed in until it is
    // drawn as a lit globe.
    auto controller = SkyViewController::shared();
    MovingObjectPtr body = MovingObject::moon();
    ASSERT_TRUE(body);
    double t = controller->julianDate();
    for (int hour = 0; hour < 72 && body->altitudeAtTime(t) < 0.5; ++hour)
        t += 1.0 / 24;
    ASSERT_GE(body->altitudeAtTime(t), 0.5);
    controller->setNowFlag(false);
    controller->setJulianDate(t);
    runFor(0.5);
    controller->selectAndLookAt(body);
    controller->trackingObject = body; // the card's lock: the view follows the Moon
    runFor(1.0);
    for (int i = 0; i < 20; ++i) {
        controller->pinchWithRatio(1.2, 0);
        runFor(0.03);
    }
    Styles::setUseRedMode(true);
    runFor(2.0);
    auto card = program.skyView()->summaryBox();
    ASSERT_TRUE(card->view()->isVisible()) << "the summary box is not shown";
    ASSERT_EQ(card->object, body);

    const QImage image = program.grab();
    image.save(QString::fromStdString(std::string(ORVELLA_TEST_BINARY_DIR) + "/night-vision.png"));
    const Leak leak = colourLeaks(image);
    EXPECT_EQ(leak.count, 0) << "pixels with green or blue:" << leak.examples;

    // The normal look has colour (the check above sees it).
    Styles::setUseRedMode(false);
    runFor(1.0);
    const QImage normal = program.grab();
    normal.save(QString::fromStdString(std::string(ORVELLA_TEST_BINARY_DIR) + "/normal-vision.png"));
    EXPECT_GT(colourLeaks(normal).count, 1000);
}

// Every screen the menus lead to, two levels down, in both palettes: no text with a character that no
// installed font draws, and in night vision no pixel with green or blue above a tenth of its red.
TEST(InterfaceWindow, NoTextOfAnyScreenMissesAGlyphInEitherPalette) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    QWidget* window = program.delegate->window();
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        std::set<std::string> missing, colourful, fills;
        int screens = 0;

        // The sky with a planet's card, then the time panel.
        SkyViewController::shared()->selectAndLookAt(planetNamed("Saturn"));
        settle(window);
        const auto onSky = missingGlyphs(program.delegate->window());
        missing.insert(onSky.begin(), onSky.end());
        program.main()->timeButtonTapped();
        settle(window);
        const auto onPanel = missingGlyphs(program.delegate->window());
        missing.insert(onPanel.begin(), onPanel.end());
        program.main()->timeButtonTapped();
        settle(window);

        // Each menu and the screens its rows open, two levels down.
        for (Menu menu : {Menu::catalog, Menu::settings, Menu::bookmarks}) {
            program.openMenu(menu);
            auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
                program.main()->displayedMenuViewController);
            ASSERT_TRUE(navigation);
            while (navigation->viewControllers().size() > 1)
                navigation->popViewController(false);
            settle(window);
            walk(program, *navigation, 2, 12, missing, screens, colourful, fills);
        }
        // A planet's details page.
        program.main()->openObjectDetails(planetNamed("Mars"));
        settle(window);
        const auto onDetails = missingGlyphs(program.delegate->window());
        missing.insert(onDetails.begin(), onDetails.end());
        // City search results, with their countries' flags (the search the location settings open).
        program.main()->goToLocationSettings();
        settle(window);
        auto settings = program.main()->settingsNavigationController;
        auto city = std::make_shared<CityViewController>();
        settings->pushViewController(city, false);
        settle(window);
        city->searchForQuery("Berlin");
        city->tableView->reloadData();
        runUntil([&] { return !city->cities.empty(); }, kStateWait);
        settle(window);
        ASSERT_FALSE(city->cities.empty());
        ASSERT_NE(city->cities.front().flagEmoji(), "");
        const auto onCities = missingGlyphs(program.delegate->window());
        missing.insert(onCities.begin(), onCities.end());
        program.grab().save(
            QString("%1/screens/cities-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        program.openMenu(Menu::none);
        // The first-run page.
        ASSERT_TRUE(program.firstRunPage);
        auto firstRun = std::make_shared<ui::NavigationController>(program.firstRunPage());
        program.main()->present(firstRun, false);
        settle(window);
        const auto onFirstRun = missingGlyphs(program.delegate->window());
        missing.insert(onFirstRun.begin(), onFirstRun.end());
        ++screens;
        program.main()->dismissAnimated(false);
        settle(window);

        EXPECT_GE(screens, 20);
        EXPECT_TRUE(missing.empty()) << "characters no installed font draws:\n" << describe(missing);
        EXPECT_TRUE(colourful.empty()) << "screens with green or blue in night vision:\n"
                                       << describe(colourful);
        EXPECT_TRUE(fills.empty()) << "widgets that fill a background they do not have:\n" << describe(fills);
    }
}

// ---- the catalogue, its search and the keys, as a user meets them ----

namespace {

// The window has the keyboard; keys go to it as the window system hands them over.
struct KeyedProgram : ProgramWindow {
    bool activate() {
        QWidget* window = delegate->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return runUntil([window] { return QApplication::activeWindow() == window; }, kStateWait);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(delegate->window()->windowHandle(), k, modifiers);
        QApplication::processEvents();
    }
    void type(const std::string& text) {
        for (char c : text)
            QTest::keyClick(delegate->window()->windowHandle(), c);
        QApplication::processEvents();
    }
    // The menu slid in (or out) and its page settled; if not, what the window shows instead.
    testing::AssertionResult settled(Menu menu) {
        const bool done = runUntil(
            [&] {
                auto m = main();
                return !m->animating && m->displayedMenu == menu &&
                       (menu == Menu::none) == !m->displayedMenuView;
            },
            kStateWait);
        runFor(0.2);
        if (done) return testing::AssertionSuccess();
        auto m = main();
        QWidget* window = delegate->window();
        ui::ViewController* presented = ui::ViewController::topPresentedViewController(window);
        auto* alert = dynamic_cast<ui::AlertController*>(presented);
        QWidget* focus = QApplication::focusWidget();
        return testing::AssertionFailure()
               << "menu " << int(m->displayedMenu) << (m->animating ? " sliding" : "")
               << (m->displayedMenuView ? ", its view shown" : ", no menu view") << ", presented: "
               << (alert       ? "the alert \"" + alert->alertTitle().value_or("") + "\""
                   : presented ? typeid(*presented).name()
                               : "nothing")
               << ", active window: "
               << (QApplication::activeWindow() == window ? "the program's" : "another")
               << ", focus: " << (focus ? focus->metaObject()->className() : "none");
    }
    bool waitForSelection(const std::function<bool(const CelestialObjectPtr&)>& expected) {
        return runUntil([&] { return expected(SkyViewController::shared()->selectedObject()); }, kStateWait);
    }
};

std::shared_ptr<CatalogRootViewController>
catalogRoot(const std::shared_ptr<MainScreenViewController>& main) {
    return std::dynamic_pointer_cast<CatalogRootViewController>(
        main->catalogNavigationController->viewControllers().front());
}

// The catalogue shows its first page: the "Catalog" title and its twelve rows, the keyboard on the list.
void expectCatalogueRoot(KeyedProgram& program) {
    auto main = program.main();
    auto root = catalogRoot(main);
    ASSERT_TRUE(root) << "the catalogue's root is not the application's catalogue";
    EXPECT_EQ(main->displayedMenuViewController, main->catalogNavigationController);
    EXPECT_EQ(main->catalogNavigationController->topViewController(), root.get());
    EXPECT_EQ(main->catalogNavigationController->titleLabel()->text(), "Catalog");
    EXPECT_FALSE(root->displayingSearchResults());
    EXPECT_EQ(root->tableView->numberOfRows(0), 12);
    EXPECT_EQ(root->entries().front(), "Almanac");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && root->tableView->isAncestorOf(focus))
        << "the keyboard is on " << (focus ? focus->metaObject()->className() : "nothing");
}

} // namespace

// The round button opens the application's catalogue at its list of kinds, not its search, and later at
// the page it was left on; Find opens the search with the last text selected, so that typing replaces it.
TEST(InterfaceWindow, TheCatalogueButtonOpensThePageLeftAndFindSelectsTheLastSearch) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    auto main = program.main();
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::catalog));
        expectCatalogueRoot(program);
        program.grab().save(
            QString("%1/catalogue-button-%2.png").arg(ORVELLA_TEST_BINARY_DIR).arg(visit + 1));
        QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::none));
    }

    auto root = catalogRoot(main);
    ASSERT_TRUE(root);
    program.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(program.settled(Menu::catalog));
    EXPECT_EQ(QApplication::focusWidget(), root->searchBar->textField());
    EXPECT_EQ(main->catalogNavigationController->titleLabel()->text(), "Search");
    program.type("Jupiter");
    program.key(Qt::Key_Return);
    ASSERT_TRUE(
        program.waitForSelection([](const CelestialObjectPtr& o) { return o && o->name() == "Jupiter"; }));
    ASSERT_TRUE(program.settled(Menu::none));

    program.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(program.settled(Menu::catalog));
    auto* field = root->searchBar->textField();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), "Jupiter");
    program.type("M31");
    EXPECT_EQ(field->text(), "M31");
    program.key(Qt::Key_Return);
    const auto andromeda = DeepSkyObject::searchFor("M 31", false);
    ASSERT_FALSE(andromeda.empty());
    EXPECT_TRUE(
        program.waitForSelection([&](const CelestialObjectPtr& o) { return o == andromeda.front(); }));
    ASSERT_TRUE(program.settled(Menu::none));

    // The button again: the page left, the results of "M31" with the keyboard on them; Esc ends the
    // search and shows the list of kinds.
    QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
    ASSERT_TRUE(program.settled(Menu::catalog));
    EXPECT_EQ(main->catalogNavigationController->topViewController(), root.get());
    EXPECT_EQ(main->catalogNavigationController->titleLabel()->text(), "Search");
    EXPECT_EQ(field->text(), "M31");
    ASSERT_TRUE(runUntil([&] { return !root->isSearching() && !root->searchResults().empty(); }, kStateWait));
    EXPECT_EQ(root->searchResults().front(), andromeda.front());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && root->tableView->isAncestorOf(focus))
        << "the keyboard is on " << (focus ? focus->metaObject()->className() : "nothing");
    program.key(Qt::Key_Escape);
    runFor(0.4);
    expectCatalogueRoot(program);
}

// A menu opened again shows the page it was left on, with the keyboard on that page: Settings ›
// Appearance › Stars and Catalog › Planets, left for the bare sky and opened with their buttons.
TEST(InterfaceWindow, MenusOpenAtThePageTheyWereLeftOn) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    auto main = program.main();
    // The row of the top page that shows this title (a settings menu or the catalogue's first page).
    auto rowTitled = [](ui::ViewController* page, const std::string& title) {
        std::vector<std::string> titles;
        if (auto* menu = dynamic_cast<SettingsViewController*>(page))
            for (const auto& entry : menu->entries)
                titles.push_back(entry->title());
        if (auto* catalogue = dynamic_cast<CatalogRootViewController*>(page)) titles = catalogue->entries();
        const auto at = std::find(titles.begin(), titles.end(), title);
        return at == titles.end() ? -1 : int(at - titles.begin());
    };
    struct Case {
        Menu menu;
        MainScreenButton* button;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {Menu::settings, main->settingsButton.data(), {"Appearance", "Stars"}},
        {Menu::catalog, main->catalogButton.data(), {"Planets"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.back());
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(program.settled(c.menu));
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(main->displayedMenuViewController);
        ASSERT_TRUE(navigation);
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        // Down to the row and Enter, as a user with the keyboard goes.
        for (const std::string& title : c.rows) {
            const int row = rowTitled(navigation->topViewController(), title);
            ASSERT_GE(row, 0) << "no row " << title;
            for (int i = 0; i <= row; ++i)
                program.key(Qt::Key_Down);
            program.key(Qt::Key_Return);
            runFor(0.5);
            ASSERT_EQ(navigation->titleLabel()->text(), title);
        }
        const std::size_t depth = navigation->viewControllers().size();
        ui::ViewController* page = navigation->topViewController();

        QTest::mouseClick(main->skyButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::none));
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_TRUE(program.settled(c.menu));
        EXPECT_EQ(main->displayedMenuViewController, navigation);
        EXPECT_EQ(navigation->viewControllers().size(), depth);
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(navigation->titleLabel()->text(), c.rows.back());
        EXPECT_TRUE(page->view()->isVisible());
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && page->view()->isAncestorOf(focus))
            << "the keyboard is on " << (focus ? focus->metaObject()->className() : "nothing");
        program.grab().save(QString("%1/menu-kept-%2.png")
                                .arg(ORVELLA_TEST_BINARY_DIR, QString::fromStdString(c.rows.back())));
        QTest::mouseClick(main->skyButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::none));
    }
}

// A search begun without a word (a click in the field, or Find) and left for the sky: the catalogue's
// button shows its list of kinds, not an empty "Search" page.
TEST(InterfaceWindow, TheCatalogueButtonAfterAnEmptySearchShowsTheList) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    auto main = program.main();
    auto root = catalogRoot(main);
    ASSERT_TRUE(root);
    struct Case {
        const char* name;
        std::function<void()> begin;
        QAbstractButton* away;
    };
    const std::vector<Case> cases = {
        {"a click in the field, then the sky button",
         [&] {
             QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
             ASSERT_TRUE(program.settled(Menu::catalog));
             QTest::mouseClick(root->searchBar->textField(), Qt::LeftButton);
         },
         main->skyButton.data()},
        {"Find, then the catalogue button", [&] { program.key(Qt::Key_F, Qt::ControlModifier); },
         main->catalogButton.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.begin();
        ASSERT_TRUE(program.settled(Menu::catalog));
        ASSERT_EQ(root->searchBar->text(), "");
        ASSERT_TRUE(root->displayingSearchResults());
        ASSERT_EQ(main->catalogNavigationController->titleLabel()->text(), "Search");
        QTest::mouseClick(c.away, Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::none));
        QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::catalog));
        expectCatalogueRoot(program);
        QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
        ASSERT_TRUE(program.settled(Menu::none));
    }
}

// Typed into the catalogue's search and opened with Enter, each text opens its object: at once (Enter
// before the results come) and once the results show.
TEST(InterfaceWindow, SearchTextsOpenTheirObjectWithEnter) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    auto named = [](std::string name) {
        return [name](const CelestialObjectPtr& o) { return o && o->name() == name; };
    };
    const auto andromeda = DeepSkyObject::searchFor("M 31", false);
    ASSERT_FALSE(andromeda.empty());
    struct Case {
        std::string text;
        std::function<bool(const CelestialObjectPtr&)> expected;
    };
    std::vector<Case> cases = {
        {"Sun", named("Sun")},
        {"Mars", named("Mars")},
        {"sun", named("Sun")},
        {"M31", [&](const CelestialObjectPtr& o) { return o == andromeda.front(); }},
        {"Sirius", named("Sirius")},
        {"Vega", named("Vega")},
        {"ISS", named("ISS (ZARYA)")},
    };
    // The built-in satellites' element sets are years old, so the satellite feed keeps none of them and a
    // fresh home has no satellite until the first download: the built-in list is put in its place here,
    // as it stands (the search and Enter are the program's own), and the feed's list comes back after.
    const MovingObjectList feedSatellites = MovingObject::satellites();
    MovingObject::satellites() = MovingObject::loadMovingObjectsWithUrl(bundleResource("satellites", "json"));
    struct Restore {
        MovingObjectList list;
        ~Restore() { MovingObject::satellites() = list; }
    } restore{feedSatellites};
    ASSERT_TRUE(std::any_of(MovingObject::satellites().begin(), MovingObject::satellites().end(),
                            [](const auto& s) { return s->name() == "ISS (ZARYA)"; }));
    auto main = program.main();
    auto root = catalogRoot(main);
    ASSERT_TRUE(root);
    for (bool waitForResults : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text + (waitForResults ? " (Enter on the results)" : " (Enter at once)"));
            SkyViewController::shared()->selectAndLookAt(nullptr);
            program.key(Qt::Key_F, Qt::ControlModifier);
            ASSERT_TRUE(program.settled(Menu::catalog));
            program.type(c.text);
            if (waitForResults) {
                ASSERT_TRUE(runUntil([&] { return !root->isSearching() && !root->searchResults().empty(); },
                                     kStateWait));
            }
            program.key(Qt::Key_Return);
            EXPECT_TRUE(program.waitForSelection(c.expected))
                << "selected: "
                << (SkyViewController::shared()->selectedObject()
                        ? SkyViewController::shared()->selectedObject()->name()
                        : "nothing");
            ASSERT_TRUE(program.settled(Menu::none));
        }
}

// Without an orientation sensor the compass button says there is none, stays off and asks nothing when
// pressed again, and the arrow keys still turn the view.
TEST(InterfaceWindow, TheCompassWithoutASensorSaysSoAndTheArrowsStillTurnTheView) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    ASSERT_FALSE(Orientation::shared().hasMotionSensor()) << "this machine has an orientation sensor";
    auto main = program.main();
    auto sky = SkyViewController::shared();
    ASSERT_EQ(sky->mapMode(), MapMode::planetarium);
    QWidget* window = program.delegate->window();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        QTest::mouseClick(main->compassButton.data(), Qt::LeftButton);
        settle(window);
        EXPECT_FALSE(sky->trackingFlag);
        EXPECT_FALSE(main->compassButton->isOn());
        EXPECT_EQ(main->presentedViewController(), nullptr) << "a question was asked";
        AnnounceView* banner = announceView();
        ASSERT_TRUE(banner);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->messageLabel()->text(), "This computer has no orientation sensor");
    }
    program.grab().save(QString("%1/compass-without-sensor.png").arg(ORVELLA_TEST_BINARY_DIR));

    // The keyboard is still the sky's: Left turns the view, and it stays turned while frames are drawn
    // (a view held by tracking would be put back at once).
    ASSERT_EQ(QApplication::focusWidget(), program.skyView());
    const double before = sky->azimuth;
    for (int i = 0; i < 5; ++i)
        program.key(Qt::Key_Left);
    runFor(0.5);
    const double turned = std::remainder(sky->azimuth - before, 2 * std::numbers::pi);
    EXPECT_GT(std::abs(turned), 0.05) << "the view did not turn";
    const long long frames = program.skyView()->frameCount();
    runUntil([&] { return program.skyView()->frameCount() > frames + 5; }, 5);
    EXPECT_NEAR(std::remainder(sky->azimuth - before, 2 * std::numbers::pi), turned, 1e-9);
}

namespace {
bool hasLetterOrDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The visible push buttons that show no word (an icon, a sign: not a switch, whose words are its row's,
// nor a button that holds a label) and have no tool tip.
std::set<std::string> untippedButtons(QWidget* root, const std::string& where) {
    std::set<std::string> found;
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || hasLetterOrDigit(button->text()) || !button->toolTip().isEmpty() ||
            dynamic_cast<ui::Switch*>(button))
            continue;
        const auto labels = button->findChildren<QLabel*>();
        if (std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return hasLetterOrDigit(l->text()); }))
            continue;
        found.insert(where + ": " + typeid(*button).name() + " \"" + button->text().toStdString() + "\" (" +
                     button->accessibleName().toStdString() + ")");
    }
    return found;
}
} // namespace

// Esc closes one page per press, and a details page opened from the sky goes back to the sky with one;
// Tab rings every control it reaches, the main screen's round buttons too; every button that shows no
// word has a tool tip.
TEST(InterfaceWindow, EscStepsOnePageTabRingsEachControlAndIconButtonsHaveTips) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    auto main = program.main();

    // Details opened from the sky (what a double click on an object does): one Esc, back to the sky.
    auto card = program.skyView()->summaryBox();
    ASSERT_TRUE(card->host.openObjectDetails);
    card->host.openObjectDetails(planetNamed("Mars"));
    ASSERT_TRUE(program.settled(Menu::catalog));
    ASSERT_EQ(main->catalogNavigationController->viewControllers().size(), 2u);
    program.key(Qt::Key_Escape);
    EXPECT_TRUE(program.settled(Menu::none));
    EXPECT_TRUE(program.skyView()->isVisible());

    // The catalogue's button: the page left there, Mars's details; opened from the button, Esc steps back to
    // the list. Down four times and Enter open the stars; Esc back to the list, Esc to the sky.
    QTest::mouseClick(main->catalogButton.data(), Qt::LeftButton);
    ASSERT_TRUE(program.settled(Menu::catalog));
    ASSERT_EQ(main->catalogNavigationController->viewControllers().size(), 2u);
    EXPECT_EQ(main->catalogNavigationController->titleLabel()->text(), "Planet");
    program.key(Qt::Key_Escape);
    runFor(0.4);
    expectCatalogueRoot(program);
    EXPECT_EQ(main->displayedMenu, Menu::catalog);
    for (int i = 0; i < 4; ++i)
        program.key(Qt::Key_Down);
    program.key(Qt::Key_Return);
    runFor(0.5);
    ASSERT_EQ(main->catalogNavigationController->viewControllers().size(), 2u);
    EXPECT_EQ(main->catalogNavigationController->titleLabel()->text(), "Stars");
    program.key(Qt::Key_Escape);
    runFor(0.4);
    expectCatalogueRoot(program);
    EXPECT_EQ(main->displayedMenu, Menu::catalog);
    program.key(Qt::Key_Escape);
    EXPECT_TRUE(program.settled(Menu::none));

    // Tab from the sky through the window: a ring on each control it reaches, drawn inside the round
    // buttons' rim.
    std::set<QWidget*> ringed;
    for (int i = 0; i < 14; ++i) {
        program.key(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == program.skyView()) continue;
        EXPECT_EQ(ui::focusRingTarget(), focus) << focus->metaObject()->className();
        ringed.insert(focus);
        if (focus == static_cast<QWidget*>(main->catalogButton.data())) {
            runFor(0.1);
            const QImage shown = program.grab();
            const QPoint top = focus->mapTo(program.delegate->window(), QPoint(focus->width() / 2, 4));
            const QColor ring = shown.pixelColor(top);
            const QColor tint = main->catalogButton->tintColor();
            EXPECT_LT(std::abs(ring.red() - tint.red()) + std::abs(ring.green() - tint.green()) +
                          std::abs(ring.blue() - tint.blue()),
                      40)
                << ring.name().toStdString() << " where the ring should be " << tint.name().toStdString();
            shown.save(QString("%1/catalogue-button-ring.png").arg(ORVELLA_TEST_BINARY_DIR));
        }
    }
    for (QWidget* button :
         {static_cast<QWidget*>(main->skyButton), static_cast<QWidget*>(main->catalogButton),
          static_cast<QWidget*>(main->bookmarksButton), static_cast<QWidget*>(main->settingsButton)})
        EXPECT_TRUE(ringed.count(button)) << "Tab never reached " << button->toolTip().toStdString();

    // Tips: the main screen, and each menu's pages one level down.
    std::set<std::string> untipped = untippedButtons(program.delegate->window(), "main screen");
    for (Menu menu : {Menu::catalog, Menu::settings, Menu::bookmarks}) {
        program.openMenu(menu);
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(main->displayedMenuViewController);
        ASSERT_TRUE(navigation);
        const std::string name = navigation->titleLabel()->text();
        auto found = untippedButtons(navigation->view(), name);
        untipped.insert(found.begin(), found.end());
        ui::TableView* table = visibleTable(navigation->topViewController()->view());
        for (int row = 0; table && row < table->numberOfRows(0); ++row) {
            table->userSelectedRow({0, row});
            runFor(0.4);
            if (auto* presenter = navigation->topViewController();
                presenter && presenter->presentedViewController()) {
                found = untippedButtons(program.delegate->window(), name + " row " + std::to_string(row));
                presenter->dismissAnimated(false);
                runFor(0.3);
            } else {
                found = untippedButtons(navigation->view(), name + " › " + navigation->titleLabel()->text());
            }
            untipped.insert(found.begin(), found.end());
            while (navigation->viewControllers().size() > 1)
                navigation->popViewController(false);
            runFor(0.2);
        }
    }
    program.main()->openObjectDetails(planetNamed("Mars"));
    runFor(1.0);
    auto found = untippedButtons(program.delegate->window(), "details");
    untipped.insert(found.begin(), found.end());
    EXPECT_TRUE(untipped.empty()) << "buttons without words or a tool tip:\n" << describe(untipped);
}

// A double click on a star in the program's own sky view opens the star's details page in the catalogue
// menu: the composition hands the sky view's "open details" to the main screen.
TEST(InterfaceWindow, DoubleClickOnAStarOpensItsDetailsPage) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    auto sky = SkyViewController::shared();
    SkyView* view = program.skyView();
    ASSERT_TRUE(view && sky->renderer);
    // The whole view loaded first: a star read in between would change what lies under the pointer.
    ASSERT_TRUE(runUntil([&] { return !sky->renderer->lastFrame().pending; }, 60));
    std::optional<QPointF> at;
    StarPtr star;
    for (int y = 40; y < view->height() - 40 && !at; y += 6)
        for (int x = 40; x < view->width() - 120 && !at; x += 6)
            if (auto s = std::dynamic_pointer_cast<Star>(
                    sky->objectAt(Vec2d(x / double(view->width()), y / double(view->height()))))) {
                at = QPointF(x, y);
                star = s;
            }
    ASSERT_TRUE(at) << "no star in the view";
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, *at, view->mapToGlobal(*at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // As the window system sends a double click: press, release, double click, release.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    auto main = program.main();
    ASSERT_TRUE(
        runUntil([&] { return main->displayedMenu == Menu::catalog && !main->animating; }, kStateWait))
        << "the catalogue menu did not open";
    auto* page =
        dynamic_cast<StarDetailsViewController*>(main->catalogNavigationController->topViewController());
    ASSERT_TRUE(page) << "the top page is not a star's details";
    ASSERT_TRUE(page->star);
    EXPECT_EQ(page->star->name(), star->name());
    EXPECT_TRUE(page->view()->isVisible());
}

// The three caches that answer a memory warning, each with ten entries more than the first frames made
// (taken out again when it goes), and what each held before the warning.
class FilledCaches {
public:
    struct Counted {
        std::string name;
        std::function<std::size_t()> count;
        std::size_t before = 0;
    };
    std::vector<Counted> caches = {
        {"Shared", [] { return Cache::shared().count(); }},
        {"MetalTextures", [] { return TextureCache::shared().count(); }},
        {"pipelineStateCache", [] { return GeneralShader::pipelineStateCache().count(); }}};

    FilledCaches() {
        auto none = [] { return std::shared_ptr<gpu::Texture>(); };
        for (int i = 0; i < 10; ++i) {
            const std::string key = "memoryWarningTest." + std::to_string(i);
            Cache::shared().addObject(i, key);
            TextureCache::shared().objectForKey(key, none);
            GeneralShader::pipelineStateCache().addObject(i, key);
        }
        for (Counted& cache : caches)
            cache.before = cache.count();
    }
    ~FilledCaches() {
        Cache::shared().releaseObjectsForKeyPrefix("memoryWarningTest.");
        GeneralShader::pipelineStateCache().releaseObjectsForKeyPrefix("memoryWarningTest.");
        for (int i = 0; i < 10; ++i)
            TextureCache::shared().removeObjectForKey("memoryWarningTest." + std::to_string(i));
    }
    bool allShrunk() const {
        return std::all_of(caches.begin(), caches.end(),
                           [](const Counted& c) { return c.count() < c.before; });
    }
    // Each dropped its least recently used fifth (rounded down) once, and logged it.
    void expectAFifthDropped(const std::string& log) const {
        for (const Counted& cache : caches) {
            EXPECT_EQ(cache.count(), cache.before - cache.before / 5) << cache.name;
            EXPECT_NE(log.find(cache.name + ": Recieved memory warning, released " +
                               std::to_string(cache.before / 5) + " objects"),
                      std::string::npos)
                << cache.name << "\n"
                << log;
        }
    }
};

// Every line the logger writes while it lives.
class LoggedLines {
public:
    LoggedLines() : level_(Logger::shared().level) {
        Logger::shared().setOutput(&log_);
        Logger::shared().level = LogLevel::debug;
    }
    ~LoggedLines() {
        Logger::shared().level = level_;
        Logger::shared().setOutput(&std::cerr);
    }
    std::string text() const { return log_.str(); }

private:
    std::ostringstream log_;
    LogLevel level_;
};

void warnAsTheDesktop() {
    GMemoryMonitor* monitor = g_memory_monitor_dup_default();
    g_signal_emit_by_name(monitor, "low-memory-warning", G_MEMORY_MONITOR_WARNING_LEVEL_LOW);
    g_object_unref(monitor);
}

// The desktop's low-memory warning, as GLib's memory monitor signals it, reaches the caches through the
// program's start-up: the shared cache of star labels, the renderer's textures and its pipeline states
// each drop their least recently used fifth (rounded down), and log it. The program's memory pressure file
// is the test's own, never marked here: no other warning comes before this one and swallows it.
TEST(InterfaceWindow, TheDesktopsLowMemoryWarningShrinksEveryCacheByAFifth) {
    ProgramWindow program;
    ASSERT_TRUE(program.pressure.opened()) << "start-up did not set the memory pressure trigger";
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    auto sky = SkyViewController::shared();
    // No frame adds to the caches meanwhile.
    sky->stopAnimation();
    QApplication::processEvents();
    {
        FilledCaches filled;
        LoggedLines log;
        warnAsTheDesktop();
        // The broadcast comes on the main queue.
        EXPECT_TRUE(runUntil([&] { return filled.allShrunk(); }, 10)) << log.text();
        filled.expectAFifthDropped(log.text());
    }
    sky->startAnimation();
}

// The kernel's memory pressure reaches the caches through the program's start-up too: the program sets
// its trigger on the memory pressure file (here the test's own, which the test marks as the kernel marks
// the machine's), and an event drops a fifth of each cache. The desktop's warning of the same shortage
// just after is that same warning: nothing more is dropped.
TEST(InterfaceWindow, TheKernelsMemoryPressureShrinksEveryCacheOnce) {
    if (!test::MarkedPressureFile::markable()) GTEST_SKIP() << "no urgent bytes on local sockets here";
    ProgramWindow program;
    ASSERT_TRUE(program.pressure.opened()) << "start-up did not open the memory pressure file";
    EXPECT_EQ(program.pressure.written(), std::string("some 150000 2000000", 20));
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    auto sky = SkyViewController::shared();
    sky->stopAnimation();
    QApplication::processEvents();
    {
        FilledCaches filled;
        LoggedLines log;
        ASSERT_TRUE(program.pressure.mark());
        EXPECT_TRUE(runUntil([&] { return filled.allShrunk(); }, 10)) << log.text();
        filled.expectAFifthDropped(log.text());
        warnAsTheDesktop();
        runFor(0.5);
        filled.expectAFifthDropped(log.text());
    }
    sky->startAnimation();
}

// ---- night vision: every control legible, every pixel red ----

namespace {

// WCAG's relative luminance of a pixel.
double relativeLuminance(QRgb p) {
    auto linear = [](int c) {
        const double s = c / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(p)) + 0.7152 * linear(qGreen(p)) + 0.0722 * linear(qBlue(p));
}

// How a control stands out where it is drawn: WCAG's contrast ratio of its brightest pixel against the
// median one of its rectangle (the page behind it: a glyph covers little of its button).
double contrastOnScreen(const QImage& shot, const QRect& area) {
    std::vector<double> luminances;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            luminances.push_back(relativeLuminance(shot.pixel(x, y)));
    std::sort(luminances.begin(), luminances.end());
    return (luminances.back() + 0.05) / (luminances[luminances.size() / 2] + 0.05);
}

QRect onScreen(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The almanac, opened as its row in the catalogue opens it.
std::shared_ptr<AlmanacViewController> openAlmanac(ProgramWindow& program) {
    QWidget* window = program.delegate->window();
    program.openMenu(Menu::catalog);
    auto navigation = program.main()->catalogNavigationController;
    while (navigation->viewControllers().size() > 1)
        navigation->popViewController(false);
    settle(window);
    auto root = catalogRoot(program.main());
    if (!root || root->entries().front() != "Almanac") return nullptr;
    root->tableView->userSelectedRow({0, 0});
    settle(window);
    return std::dynamic_pointer_cast<AlmanacViewController>(navigation->viewControllers().back());
}

// A text caret that does not blink while it lives, so that every grab shows it.
struct SteadyCaret {
    int flashTime = QApplication::cursorFlashTime();
    SteadyCaret() { QApplication::setCursorFlashTime(0); }
    ~SteadyCaret() { QApplication::setCursorFlashTime(flashTime); }
};

} // namespace

// The almanac's day arrows stand out as the date between them does: at least 3:1 (WCAG's contrast ratio)
// against the page around them in both palettes; in night vision the page has no pixel but red.
TEST(InterfaceWindow, TheAlmanacsDayArrowsAreLegibleInBothPalettes) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    QWidget* window = program.delegate->window();
    auto almanac = openAlmanac(program);
    ASSERT_TRUE(almanac) << "the catalogue's first row did not open the almanac";
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        settle(window);
        const QImage shot = program.grab();
        shot.save(QString("%1/almanac-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        for (ui::Button* arrow : {almanac->yesterdayButton, almanac->tomorrowButton}) {
            ASSERT_TRUE(arrow && arrow->isVisible());
            EXPECT_GE(contrastOnScreen(shot, onScreen(arrow, window)), 3.0) << "\"" << arrow->title() << "\"";
        }
        if (red) {
            const Leak leak = colourLeaks(shot);
            EXPECT_EQ(leak.count, 0) << "pixels with green or blue:" << leak.examples;
        }
    }
}

// In night vision a field draws in reds alone: the text caret on the almanac's date screen (Qt draws it
// by inverting what lies under it), and the clear button a search field shows once text is typed.
TEST(InterfaceWindow, NightVisionFieldsDrawTheirCaretAndClearButtonInRed) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    QWidget* window = program.delegate->window();
    SteadyCaret steady;
    Styles::setUseRedMode(true);
    auto almanac = openAlmanac(program);
    ASSERT_TRUE(almanac) << "the catalogue's first row did not open the almanac";

    // The date screen, its field with the keyboard: the grab with the caret, and one without it.
    almanac->dateButtonTapped();
    settle(window);
    auto* dateScreen =
        dynamic_cast<DatePickerViewController*>(ui::ViewController::topPresentedViewController(window));
    ASSERT_TRUE(dateScreen) << "the date button did not open the date screen";
    ui::DateTimeField* field = dateScreen->datePicker()->editor();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(runUntil([&] { return field->hasFocus(); }, kStateWait));
    settle(window);
    const QImage withCaret = program.grab();
    withCaret.save(QString("%1/almanac-date-red.png").arg(ORVELLA_TEST_BINARY_DIR));
    const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle)
                            .toRect()
                            .translated(field->mapTo(window, QPoint(0, 0)));
    field->clearFocus();
    settle(window);
    EXPECT_GE(differingPixels(withCaret, program.grab(), caret), 5) << "no caret in the grab";
    const Leak onDateScreen = colourLeaks(withCaret);
    EXPECT_EQ(onDateScreen.count, 0) << "pixels with green or blue on the date screen:"
                                     << onDateScreen.examples;
    dateScreen->dismissAnimated(false);
    settle(window);

    // The city search with a name typed: its clear button shown.
    program.main()->goToLocationSettings();
    settle(window);
    auto city = std::make_shared<CityViewController>();
    program.main()->settingsNavigationController->pushViewController(city, false);
    settle(window);
    ui::TextField* search = city->searchBar->textField();
    QTest::keyClicks(search, "Berlin");
    ASSERT_TRUE(runUntil([&] { return !city->cities.empty(); }, kStateWait)) << "no city found";
    QToolButton* clear = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            for (auto* button : search->findChildren<QToolButton*>())
                if (button->isVisible()) clear = button;
            return clear != nullptr;
        },
        kStateWait))
        << "the field shows no clear button";
    runFor(0.5); // its fade-in
    settle(window);
    const QImage searched = program.grab();
    searched.save(QString("%1/city-search-red.png").arg(ORVELLA_TEST_BINARY_DIR));
    int lit = 0;
    const QRect icon = onScreen(clear, window);
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            lit += qRed(searched.pixel(x, y)) > 60;
    EXPECT_GE(lit, 20) << "the clear button is not drawn";
    const Leak onSearch = colourLeaks(searched);
    EXPECT_EQ(onSearch.count, 0) << "pixels with green or blue on the city search:" << onSearch.examples;
}

// An alert's buttons stand out from its box in both palettes: each at least 3:1 against the box, the
// destructive and the cancel button too, and in the normal palette at least 4.14:1, as the alert's blue
// made them before it took the kit's tint; the default button also under the mouse (the tint's veil
// lightens the box) and with the keyboard's focus ring. In night vision the window has no pixel but red.
TEST(InterfaceWindow, AnAlertsButtonsAreLegibleInBothPalettes) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    QWidget* window = program.delegate->window();
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        const double needed = red ? 3.0 : 4.14;
        // The sky shows through the alert's backdrop: drawn again in this look first (a still sky
        // draws about once a second).
        const long long frames = program.skyView()->frameCount();
        ASSERT_TRUE(runUntil([&] { return program.skyView()->frameCount() > frames + 1; }, kStateWait));
        auto alert = std::make_shared<ui::AlertController>("Compass", "Disable compass tracking?");
        alert->addAction(ui::AlertAction("Cancel", ui::AlertAction::Style::cancel));
        alert->addAction(ui::AlertAction("Disable tracking", ui::AlertAction::Style::destructive));
        alert->addAction(ui::AlertAction("Keep it on", ui::AlertAction::Style::defaultStyle));
        // The pointer away from the buttons, the screen's and the one Qt was last told of.
        QCursor::setPos(window->mapToGlobal(QPoint(2, 2)));
        program.main()->present(alert, false);
        QTest::mouseMove(window->windowHandle(), QPoint(4, 4));
        QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
        settle(window);
        ASSERT_EQ(alert->actionButtons().size(), 3u);
        for (ui::Button* button : alert->actionButtons())
            ASSERT_TRUE(runUntil([&] { return !button->underMouse(); }, kStateWait));
        const QImage shot = program.grab();
        shot.save(QString("%1/alert-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        for (ui::Button* button : alert->actionButtons()) {
            ASSERT_TRUE(button && button->isVisible());
            const double contrast = contrastOnScreen(shot, onScreen(button, window));
            EXPECT_GE(contrast, needed) << "\"" << button->text().toStdString() << "\"";
        }
        if (red) {
            const Leak leak = colourLeaks(shot);
            EXPECT_EQ(leak.count, 0) << "pixels with green or blue:" << leak.examples;
        }

        ui::Button* preferred = alert->actionButtons()[2];
        ASSERT_EQ(preferred->title(), "Keep it on");
        // Under the mouse.
        QTest::mouseMove(window->windowHandle(), preferred->mapTo(window, preferred->rect().center()));
        ASSERT_TRUE(runUntil([&] { return preferred->underMouse(); }, kStateWait)) << "no hover";
        settle(window);
        const QImage hovered = program.grab();
        hovered.save(QString("%1/alert-hover-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        const double underMouse = contrastOnScreen(hovered, onScreen(preferred, window));
        EXPECT_GE(underMouse, needed) << "the default button under the mouse";
        QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
        ASSERT_TRUE(runUntil([&] { return !preferred->underMouse(); }, kStateWait));
        // With the keyboard's focus.
        for (int tabs = 0; tabs < 4 && ui::focusRingTarget() != preferred; ++tabs)
            program.key(Qt::Key_Tab);
        ASSERT_EQ(ui::focusRingTarget(), preferred) << "Tab did not reach the default button";
        settle(window);
        const QImage focused = program.grab();
        focused.save(QString("%1/alert-focus-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        const double withRing = contrastOnScreen(focused, onScreen(preferred, window));
        EXPECT_GE(withRing, needed) << "the default button with the focus ring";
        if (red) {
            EXPECT_EQ(colourLeaks(hovered).count, 0) << "under the mouse";
            EXPECT_EQ(colourLeaks(focused).count, 0) << "with the focus ring";
        }
        alert->dismissAnimated(false);
        settle(window);
    }
}

// The city search's rows read in both palettes: each place's name and its region and country (the text
// before the flag) stand out at least 3:1 from the row behind them, the row the typing highlighted too.
TEST(InterfaceWindow, TheCitySearchsPlacesAreLegibleInBothPalettes) {
    KeyedProgram program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    ASSERT_TRUE(program.activate()) << "the window did not get the keyboard";
    QWidget* window = program.delegate->window();
    program.main()->goToLocationSettings();
    settle(window);
    auto settings = program.main()->settingsNavigationController;
    auto* location = dynamic_cast<LocationSettingsViewController*>(settings->topViewController());
    ASSERT_TRUE(location && location->selectCityButton) << "no location settings shown";
    location->selectCityButton->click();
    settle(window);
    auto* city = dynamic_cast<CityViewController*>(settings->topViewController());
    ASSERT_TRUE(city) << "the city button did not open the city search";
    QTest::keyClicks(city->searchBar->textField(), "Berlin");
    ASSERT_TRUE(runUntil([&] { return city->cities.size() >= 3; }, kStateWait)) << "too few places found";
    ASSERT_TRUE(city->tableView->indexPathForSelectedRow()) << "typing highlighted no place";
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        settle(window);
        const QImage shot = program.grab();
        shot.save(QString("%1/city-rows-%2.png").arg(ORVELLA_TEST_BINARY_DIR, red ? "red" : "normal"));
        int rows = 0;
        for (ui::TableCell* cell : city->tableView->visibleCells()) {
            const auto row = cell->indexPath();
            ASSERT_TRUE(row && std::size_t(row->row) < city->cities.size());
            const QRect shown = onScreen(cell, window).intersected(window->rect());
            if (shown.height() < cell->height()) continue; // cut by the list's edge
            ++rows;
            const City& place = city->cities[std::size_t(row->row)];
            SCOPED_TRACE(place.name +
                         (city->tableView->indexPathForSelectedRow() == row ? " (highlighted)" : ""));
            ui::Label* name = cell->textLabel();
            EXPECT_GE(contrastOnScreen(shot, onScreen(name, window)), 3.0) << "the name";
            // The words alone: a flag is as bright as its colours, whatever the text's colour.
            City plain = place;
            plain.country_code.clear();
            ui::Label* detail = cell->detailTextLabel();
            const QString words = QString::fromStdString(CityViewController::detailText(plain));
            ASSERT_TRUE(detail->text().starts_with(words.toStdString()));
            const QRect text(onScreen(detail, window).topLeft(),
                             QSize(QFontMetrics(detail->font()).horizontalAdvance(words), detail->height()));
            EXPECT_GE(contrastOnScreen(shot, text), 3.0) << "\"" << words.toStdString() << "\"";
        }
        EXPECT_GE(rows, 3);
    }
}

// ---- the date screens ----

namespace {

// Sees the sky view's frames (with the moment each drew) and the ticks of its once-a-second timer, the
// pace of a still sky.
struct FrameWatch : QObject {
    explicit FrameWatch(SkyView* view) {
        QObject::connect(view, &SkyView::painted, this, [this](bool newFrame) {
            if (!newFrame) return;
            ++frames;
            auto sky = SkyViewController::shared();
            if (sky->renderer) drawn = sky->renderer->options.t;
        });
        qApp->installEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Timer)
            if (auto* timer = qobject_cast<QTimer*>(object);
                timer && timer->interval() == SkyView::kSlowRateInterval &&
                timer->timerType() == Qt::PreciseTimer)
                ++ticks;
        return false;
    }
    void restart() { frames = ticks = 0; }
    int frames = 0;
    int ticks = 0;
    double drawn = 0;
};

// Waits until the still sky has just drawn a frame at its once-a-second tick: the next tick is about a
// second away.
bool justAfterASlowFrame(SkyView* view, FrameWatch& watch) {
    if (!runUntil([&] { return view->frameInterval() == SkyView::kSlowRateInterval; }, kStateWait))
        return false;
    watch.restart();
    if (!runUntil([&] { return watch.ticks > 0; }, kStateWait)) return false;
    watch.restart();
    return runUntil([&] { return watch.frames > 0; }, kStateWait);
}

} // namespace

// A moment set in the time panel, by its step or typed into its date field, is drawn at the next frame,
// not at the still sky's next once-a-second redraw; and the sky stays still after it.
TEST(InterfaceWindow, AMomentSetInTheTimePanelIsDrawnAtTheNextFrame) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    QWidget* window = program.delegate->window();
    SkyView* view = program.skyView();
    auto sky = SkyViewController::shared();
    program.main()->toggleTimeControl();
    settle(window);
    auto panel = program.main()->timeControl();
    ASSERT_TRUE(panel && panel->view()->isVisible()) << "the time button did not open the time panel";
    ui::Button* stepForward = nullptr;
    for (auto* w : panel->view()->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<ui::Button*>(w); b && b->title() == "+") stepForward = b;
    ASSERT_TRUE(stepForward);
    ui::DateTimeField* typed = panel->datePicker->editor();

    FrameWatch watch(view);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a step of an hour", [&] { stepForward->click(); }},
        {"44 BC March 15 typed",
         [&] {
             QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(typed, "-0043-03-15");
             QTest::keyClick(typed, Qt::Key_Return);
         }},
        {"3000 BC January 1 typed",
         [&] {
             QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(typed, "-2999-01-01");
             QTest::keyClick(typed, Qt::Key_Return);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_TRUE(justAfterASlowFrame(view, watch)) << "the sky did not settle to its slow pace";
        const double before = sky->julianDate();
        change.make();
        const double moment = sky->julianDate();
        ASSERT_NE(moment, before);
        EXPECT_FALSE(sky->nowFlag());
        watch.restart();
        ASSERT_TRUE(runUntil([&] { return watch.frames > 0 || watch.ticks > 0; }, kStateWait));
        EXPECT_EQ(watch.ticks, 0) << "the new moment waited for the once-a-second redraw";
        EXPECT_EQ(watch.frames, 1);
        EXPECT_EQ(watch.drawn, moment);
        // Still after it: the next frames come at the slow pace again, each of the same moment.
        EXPECT_TRUE(
            runUntil([&] { return view->frameInterval() == SkyView::kSlowRateInterval; }, kStateWait));
        EXPECT_EQ(sky->julianDate(), moment);
    }
    if (std::floor(sky->julianDate() + 0.5) != 625674) ADD_FAILURE() << "3000 BC January 1 was not taken";
}

// The almanac's date screen: its calendar opens under its ▾ at the end of the page-wide field, within
// the screen; Enter on text the field refuses (no such day, no date at all) keeps the screen open with
// the note and the almanac's date as it was; Enter on a date it takes closes the screen and the almanac
// shows that day.
TEST(InterfaceWindow, TheAlmanacsDateScreenOpensItsCalendarUnderItsButtonAndKeepsARefusal) {
    ProgramWindow program;
    ASSERT_TRUE(program.waitForSky()) << "the sky did not show";
    QWidget* window = program.delegate->window();
    auto almanac = openAlmanac(program);
    ASSERT_TRUE(almanac) << "the catalogue's first row did not open the almanac";
    const auto shownDay = almanac->date;
    almanac->dateButtonTapped();
    settle(window);
    auto* dateScreen =
        dynamic_cast<DatePickerViewController*>(ui::ViewController::topPresentedViewController(window));
    ASSERT_TRUE(dateScreen) << "the date button did not open the date screen";
    ui::DatePicker* picker = dateScreen->datePicker();

    QToolButton* button = picker->calendarButton();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return picker->calendar() != nullptr; }, kStateWait));
    settle(picker->calendar());
    picker->calendar()->grab().save(QString("%1/almanac-calendar.png").arg(ORVELLA_TEST_BINARY_DIR));
    const QRect shown = picker->calendar()->frameGeometry();
    const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect room = window->screen()->availableGeometry();
    EXPECT_LE(shown.left(), under.center().x()) << "the calendar opened left of its button";
    EXPECT_GE(shown.right(), under.center().x()) << "the calendar opened right of its button";
    EXPECT_GT(shown.top(), under.bottom());
    EXPECT_TRUE(room.contains(shown));
    QTest::keyClick(picker->calendar(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return picker->calendar() == nullptr; }, kStateWait));

    ui::DateTimeField* field = picker->editor();
    auto enter = [&](const char* text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle(window);
    };
    for (const char* refused : {"1582-10-10 12:00", "-3000-12-31 12:00", "abc", "3001 BC"}) {
        SCOPED_TRACE(refused);
        enter(refused);
        EXPECT_EQ(ui::ViewController::topPresentedViewController(window), dateScreen)
            << "Enter on a refused date closed the date screen";
        EXPECT_TRUE(field->refusalMessage() && field->refusalMessage()->isVisible());
        EXPECT_EQ(almanac->date, shownDay);
    }
    enter("-0043-03-15 12:00");
    EXPECT_TRUE(runUntil([&] { return ui::ViewController::topPresentedViewController(window) == nullptr; },
                         kStateWait))
        << "Enter on a date taken left the date screen open";
    ASSERT_TRUE(runUntil([&] { return almanac->date != shownDay; }, kStateWait));
    EXPECT_NEAR(julianDate(*almanac->date), 1705426.0, 1e-6); // 44 BC March 15, 12:00 UT
}
