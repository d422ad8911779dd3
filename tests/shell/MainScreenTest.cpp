#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "screens/CatalogRootViewController.h"
#include "screens/DisplayedMenu.h"
#include "shell/DesktopServices.h"
#include "shell/InfoBar.h"
#include "shell/MainScreenViewController.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "sky/CelestialObject.h"
#include "sky/ObjectScreens.h"
#include "ui/Button.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Layer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

using namespace orvella;
using Menu = MainScreenViewController::Menu;

namespace {

class DetailsScreen : public ui::ViewController, public Screen {};

class ObjectWithDetails : public CelestialObject {
public:
    std::optional<std::string> uniqueId() const override { return std::string("s42"); }
    ScreenPtr detailsViewController() override { return std::make_shared<DetailsScreen>(); }
};

struct Fixture {
    int stops = 0, starts = 0, firstFlows = 0;
    std::vector<std::string> sounds, opened;
    std::shared_ptr<ui::ViewController> skyController = std::make_shared<ui::ViewController>();
    std::shared_ptr<MainScreenViewController> screen;
    // The shared sky and services as they were: ours call into this fixture, which goes.
    MainScreenViewController::Sky previousSky = MainScreenViewController::sharedSky();
    MainScreenViewController::Services previousServices = MainScreenViewController::sharedServices();

    explicit Fixture(std::function<std::shared_ptr<ui::ViewController>()> makeCatalogRoot = {}) {
        test::ensureApplication();
        MainScreenViewController::Sky sky;
        sky.controller = skyController;
        sky.clock = std::make_shared<PlainSkyClock>();
        sky.stopAnimation = [this] { ++stops; };
        sky.startAnimation = [this] { ++starts; };
        MainScreenViewController::Services services;
        services.playSound = [this](const std::string& s) { sounds.push_back(s); };
        services.sendOpenedObjectDetails = [this](const std::string& id) { opened.push_back(id); };
        services.startLocationUpdates = [this] { ++firstFlows; };
        services.makeCatalogRoot = std::move(makeCatalogRoot);
        MainScreenViewController::resetShared();
        MainScreenViewController::sharedSky() = sky;
        MainScreenViewController::sharedServices() = services;
        screen = MainScreenViewController::shared();
        screen->view()->resize(400, 800);
        screen->beginAppearanceTransition(true, false);
        screen->view()->show();
        screen->endAppearanceTransition();
    }
    ~Fixture() {
        // A slide or fade still running ends with the test, while the screen exists: its completion holds
        // what it moves (a fade-out the time panel), which would otherwise wait on the main queue for the
        // rest of the run. The views the completions let go are deleted.
        ui::Animation::finishAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        screen->view()->hide();
        MainScreenViewController::resetShared();
        MainScreenViewController::sharedSky() = previousSky;
        MainScreenViewController::sharedServices() = previousServices;
    }
    QWidget* skyView() const { return skyController->view(); }
    void tap(Menu m) { screen->tabButtonTappedWithSender(int(m)); }
    void settle() { test::advanceMainQueue(0.3); }
};

} // namespace

TEST(MainScreen, MenusSlideInAndOutAndPauseTheSky) {
    Fixture f;
    EXPECT_EQ(f.screen->displayedMenu, Menu::none);
    EXPECT_EQ(DisplayedMenuHost::shared().get(), f.screen.get());
    // The sky button with no menu does nothing.
    f.tap(Menu::none);
    EXPECT_FALSE(f.screen->animating);
    EXPECT_EQ(f.stops, 0);

    f.tap(Menu::catalog);
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog); // set as the switch starts
    EXPECT_TRUE(f.screen->animating);
    EXPECT_EQ(f.stops, 1);
    EXPECT_FALSE(f.screen->displayedMenuView);
    // Taps during a slide are dropped.
    f.tap(Menu::settings);
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog);
    f.settle();
    EXPECT_FALSE(f.screen->animating);
    EXPECT_EQ(f.screen->displayedMenuViewController, f.screen->catalogNavigationController);
    EXPECT_EQ(f.screen->displayedMenuView->geometry(), f.screen->menuArea());
    EXPECT_TRUE(f.skyView()->isHidden()); // hidden under the menu, not faded
    EXPECT_TRUE(DisplayedMenuHost::shared()->hasDisplayedMenu());

    // Settings while the catalogue shows: switches directly; the catalogue goes when the slide ends.
    QWidget* catalogView = f.screen->catalogNavigationController->view();
    f.tap(Menu::settings);
    EXPECT_EQ(f.screen->displayedMenu, Menu::settings);
    f.settle();
    EXPECT_EQ(f.screen->displayedMenuViewController, f.screen->settingsNavigationController);
    EXPECT_EQ(catalogView->parentWidget(), nullptr);
    EXPECT_EQ(f.starts, 0);

    // The same button again hides the menu and restarts the sky.
    f.tap(Menu::settings);
    EXPECT_EQ(f.screen->displayedMenu, Menu::none);
    EXPECT_EQ(f.starts, 1);
    EXPECT_FALSE(f.skyView()->isHidden());
    f.settle();
    EXPECT_FALSE(f.screen->displayedMenuView);
    EXPECT_FALSE(f.screen->displayedMenuViewController);

    // Bookmarks are made afresh each time; the sky button closes them.
    f.tap(Menu::bookmarks);
    f.settle();
    auto first = f.screen->displayedMenuViewController;
    f.tap(Menu::none);
    f.settle();
    EXPECT_EQ(f.screen->displayedMenu, Menu::none);
    f.tap(Menu::bookmarks);
    f.settle();
    EXPECT_NE(f.screen->displayedMenuViewController, first);
    // Another screen closes the menu through the host.
    dismissDisplayedMenu();
    f.settle();
    EXPECT_EQ(f.screen->displayedMenu, Menu::none);
    EXPECT_FALSE(f.screen->displayedMenuView);
}

TEST(MainScreen, OpensDetailsAndLocationSettingsOnTheirStacks) {
    Fixture f;
    auto object = std::make_shared<ObjectWithDetails>();
    f.screen->openObjectDetails(object);
    EXPECT_EQ(f.sounds, std::vector<std::string>{"pageFlip"});
    EXPECT_EQ(f.opened, std::vector<std::string>{"s42"});
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog);
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 2u);
    f.settle();
    // Again while the catalogue shows: pushed on the stack (after a pop to the root), no new slide.
    f.screen->openObjectDetails(object);
    EXPECT_FALSE(f.screen->animating);
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 2u);
    // An object without a details screen opens nothing after the sound and the pop.
    f.screen->openObjectDetails(std::make_shared<CelestialObject>());
    EXPECT_EQ(f.sounds.size(), 3u);
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 1u);

    f.screen->goToLocationSettings();
    EXPECT_EQ(f.screen->displayedMenu, Menu::settings);
    f.settle();
    f.screen->goToLocationSettings();
    EXPECT_FALSE(f.screen->animating);
    EXPECT_EQ(f.screen->settingsNavigationController->viewControllers().size(), 2u);
}

TEST(MainScreen, LandscapeLayoutPostsOncePerTransitionAndTheFirstAppearanceRunsOnce) {
    Fixture f;
    int posts = 0;
    ObserverToken token(NotificationCenter::shared().addObserver(
        MainScreenViewController::kChangedSizeOrOrientation, [&](auto&, auto&) { ++posts; }));
    EXPECT_FALSE(f.screen->isLandscape());
    EXPECT_LT(f.screen->tabBarStackView->geometry().width(), 400);
    EXPECT_GT(f.screen->tabBarStackView->geometry().width(), f.screen->tabBarStackView->geometry().height());
    f.screen->view()->resize(900, 500);
    EXPECT_TRUE(f.screen->isLandscape());
    f.screen->view()->resize(950, 520);
    EXPECT_EQ(posts, 1);
    // A vertical column on the right; the menu area to its left.
    const QRect bar = f.screen->tabBarStackView->geometry();
    EXPECT_GT(bar.height(), bar.width());
    EXPECT_LT(f.screen->menuArea().right(), bar.left());
    f.screen->view()->resize(500, 900);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(f.firstFlows, 1);
    EXPECT_TRUE(MainScreenViewController::mainScreenDidAppear());
    f.screen->beginAppearanceTransition(false, false);
    f.screen->endAppearanceTransition();
    f.screen->beginAppearanceTransition(true, false);
    f.screen->endAppearanceTransition();
    EXPECT_EQ(f.firstFlows, 1);
}

TEST(MainScreen, TheTimePanelOpensClosesAndStopsItsTimer) {
    Fixture f;
    f.screen->timeButtonTapped();
    auto panel = f.screen->timeControl();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->timer());
    EXPECT_TRUE(panel->timer()->isValid());
    EXPECT_TRUE(f.screen->timeButton->isOn());
    panel->stepWithDelta(1); // leaves the lock: the time button goes off
    EXPECT_FALSE(f.screen->timeButton->isOn());
    auto timer = panel->timer();
    panel->close();
    EXPECT_FALSE(f.screen->timeControl());
    EXPECT_FALSE(timer->isValid());
}

// The sky leaves the screen under the first menu and comes back when the last one has gone (the sky view
// then pauses its frames and its usage sampler); a switch between menus changes nothing for it.
TEST(MainScreen, TheSkyDisappearsUnderAMenuAndAppearsAfter) {
    Fixture f;
    EXPECT_TRUE(f.skyController->isAppeared());
    f.tap(Menu::catalog);
    EXPECT_FALSE(f.skyController->isAppeared());
    f.settle();
    f.tap(Menu::settings);
    f.settle();
    EXPECT_FALSE(f.skyController->isAppeared());
    f.tap(Menu::settings);
    EXPECT_TRUE(f.skyController->isAppeared());
    f.settle();
    EXPECT_TRUE(f.skyController->isAppeared());
}

// The time panel fades in over 0.25 s and out again before its view goes; a second tap during the
// fade-in fades out from where the fade-in was.
TEST(MainScreen, TheTimePanelFadesInAndOut) {
    Fixture f;
    f.screen->timeButtonTapped();
    QPointer<QWidget> view = f.screen->timeControl()->view();
    EXPECT_DOUBLE_EQ(ui::layerOf(view).alpha, 0.0);
    test::advanceMainQueue(0.1);
    const double partway = ui::layerOf(view).alpha;
    EXPECT_GT(partway, 0.0);
    EXPECT_LT(partway, 1.0);
    test::advanceMainQueue(0.2);
    EXPECT_DOUBLE_EQ(ui::layerOf(view).alpha, 1.0);

    f.screen->timeButtonTapped();
    EXPECT_FALSE(f.screen->timeControl());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    test::advanceMainQueue(0.1);
    EXPECT_LT(ui::layerOf(view).alpha, 1.0);
    test::advanceMainQueue(0.3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);

    // Open and close again within the fade-in.
    f.screen->timeButtonTapped();
    view = f.screen->timeControl()->view();
    test::advanceMainQueue(0.1);
    const double reached = ui::layerOf(view).alpha;
    f.screen->timeButtonTapped();
    test::advanceMainQueue(1.0 / 30);
    EXPECT_LT(ui::layerOf(view).alpha, reached);
    test::advanceMainQueue(0.3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

// The coordinates panel holds the info bar; its hidden state stays through the menus, and the
// hide-interface mode leaves it nearly transparent.
TEST(MainScreen, TheCoordinatesPanelKeepsItsHiddenState) {
    Fixture f;
    ASSERT_TRUE(f.screen->coordinatesView);
    EXPECT_EQ(f.screen->infoBar()->parentWidget(), f.screen->coordinatesView.data());
    EXPECT_TRUE(f.screen->coordinatesView->isVisible());
    f.screen->setCoordinatesViewHidden(true);
    EXPECT_FALSE(f.screen->coordinatesView->isVisible());
    f.tap(Menu::catalog);
    f.settle();
    f.tap(Menu::catalog);
    f.settle();
    EXPECT_FALSE(f.screen->coordinatesView->isVisible());
    f.screen->setCoordinatesViewHidden(false);
    EXPECT_TRUE(f.screen->coordinatesView->isVisible());
    EXPECT_DOUBLE_EQ(ui::layerOf(f.screen->coordinatesView).alpha, 1.0);
}

TEST(MainScreen, TheHideInterfaceModeLeavesTheCoordinatesPanelNearlyTransparent) {
    const bool saved = hideUIMode;
    hideUIMode = true;
    {
        Fixture f;
        EXPECT_DOUBLE_EQ(ui::layerOf(f.screen->coordinatesView).alpha, 0.015);
    }
    hideUIMode = saved;
}

namespace {
// The catalogue's root as the program registers it (the desktop services), on a window that has the
// keyboard, so that Qt moves the focus as it does on a desktop; what the services installed goes after.
class CatalogueAsInstalled : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        savedServices = MainScreenViewController::sharedServices();
        installDesktopServices();
        makeCatalogRoot = MainScreenViewController::sharedServices().makeCatalogRoot;
        MainScreenViewController::sharedServices() = savedServices;
    }
    void TearDown() override {
        MainScreenViewController::sharedServices() = savedServices;
        CatalogRootViewController::setShared(nullptr);
        LocalNotificationCenter::setCurrent(nullptr);
        ObjectScreens::reset();
    }
    static bool activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }
    test::TempHome home;
    test::DesktopServicesRestored restored;
    MainScreenViewController::Services savedServices;
    std::function<std::shared_ptr<ui::ViewController>()> makeCatalogRoot;
};
} // namespace

TEST_F(CatalogueAsInstalled, TheSkyHasTheKeyboardTheMenuKeepsItsPageFindInTheSearchAndEscCloses) {
    ASSERT_TRUE(makeCatalogRoot);
    Fixture f(makeCatalogRoot);
    ASSERT_TRUE(activate(f.screen->view()));
    auto root = std::dynamic_pointer_cast<CatalogRootViewController>(
        f.screen->catalogNavigationController->viewControllers().front());
    ASSERT_TRUE(root) << "the catalogue's root is not the application's";
    ui::TextField* field = root->searchBar->textField();
    // The sky has the keyboard from the first appearance.
    EXPECT_EQ(QApplication::focusWidget(), f.skyView());

    // The catalogue's button: the list of kinds, the keyboard on the list, no search begun (the sky
    // that hides under the menu used to hand the focus to the search field).
    f.tap(Menu::catalog);
    f.settle();
    EXPECT_FALSE(root->displayingSearchResults());
    EXPECT_EQ(root->title(), "Catalog");
    EXPECT_TRUE(root->tableView->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(f.screen->performCancel());
    f.settle();
    EXPECT_EQ(QApplication::focusWidget(), f.skyView());

    // Find: the search field with its last text selected, also from a page pushed over the root.
    root->searchBar->setText("Jupiter");
    f.screen->openCatalogSearch();
    f.settle();
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), "Jupiter");
    EXPECT_TRUE(root->displayingSearchResults());
    f.screen->catalogNavigationController->pushViewController(std::make_shared<ui::ViewController>(), false);
    f.screen->openCatalogSearch();
    f.settle();
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), "Jupiter");

    // Esc ends the search, steps back in the menu, then closes it, and the keyboard goes back to the sky.
    EXPECT_TRUE(f.screen->performCancel());
    f.settle();
    EXPECT_FALSE(root->displayingSearchResults());
    f.screen->catalogNavigationController->pushViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_TRUE(f.screen->performCancel());
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 1u);
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog);
    EXPECT_FALSE(root->displayingSearchResults());
    EXPECT_TRUE(f.screen->performCancel());
    f.settle();
    EXPECT_EQ(f.screen->displayedMenu, Menu::none);
    EXPECT_EQ(QApplication::focusWidget(), f.skyView());

    // A page left open over an empty search: the button opens that page again, with the keyboard; back
    // from it, the list of kinds and no search.
    f.tap(Menu::catalog);
    f.settle();
    root->searchBar->becomeFirstResponder();
    auto page = std::make_shared<ui::ViewController>();
    f.screen->catalogNavigationController->pushViewController(page, false);
    f.tap(Menu::catalog);
    f.settle();
    f.tap(Menu::catalog);
    f.settle();
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 2u);
    EXPECT_EQ(f.screen->catalogNavigationController->topViewController(), page.get());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == page->view() || page->view()->isAncestorOf(focus)));
    EXPECT_TRUE(f.screen->performCancel());
    f.settle();
    EXPECT_EQ(f.screen->catalogNavigationController->viewControllers().size(), 1u);
    EXPECT_EQ(f.screen->displayedMenu, Menu::catalog);
    EXPECT_FALSE(root->displayingSearchResults());
    EXPECT_EQ(root->title(), "Catalog");
    EXPECT_TRUE(root->tableView->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(f.screen->performCancel());
    f.settle();

    // Then the time panel; with nothing open Esc does nothing here.
    f.screen->toggleTimeControl();
    EXPECT_TRUE(f.screen->performCancel());
    EXPECT_EQ(f.screen->timeControl(), nullptr);
    EXPECT_FALSE(f.screen->performCancel());
}
