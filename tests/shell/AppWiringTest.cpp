// The window run's wiring as the program installs it (the sky composition, the desktop services and the
// delegate's main screen), on the offscreen platform with the main screen made but not put on screen: the
// first run's location question, the sky view's usage sampler under the menus, the coordinates panel, the
// interface orientation, the compass alert and the rating prompt.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QUrl>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "app/Orientation.h"
#include "app/SkyViewController.h"
#include "app/services/LocationVerification.h"
#include "app/services/SkyViewSampler.h"
#include "platform/LocationAuthorization.h"
#include "platform/LocationManager.h"
#include "platform/MotionProvider.h"
#include "platform/UserDefaults.h"
#include "screens/CatalogRootViewController.h"
#include "screens/LocationRequestViewController.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/DesktopServices.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "shell/SkyComposition.h"
#include "shell/TimeControlViewController.h"
#include "ui/Button.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Animation.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/WebView.h"

using namespace orvella;
using Menu = MainScreenViewController::Menu;

namespace {

// The desktop's positioning service as far as the onboarding uses it: it counts its starts.
class CountingLocationManager : public FixedLocationManager {
public:
    int starts = 0;
    void start() override { ++starts; }
};

// The screen presented last (alerts are presented by whatever is presented already).
ui::ViewController* topPresented(ui::ViewController& screen) {
    ui::ViewController* top = &screen;
    while (top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

} // namespace

TEST(AppWiring, FirstRunSkyMenusCompassAndRatingAsTheProgramWiresThem) {
    test::ensureApplication();
    test::TempHome home;
    UserDefaults::standard().set("infoBarIsHidden", Value(true));
    test::DesktopServicesRestored restored;

    installSkyComposition(/*offscreen=*/true);
    SetupWorker::shared().services.makeSkyView();
    installDesktopServices();
    AppDelegate delegate;
    installRunChecks(LaunchOptions{}, delegate);
    auto manager = std::make_shared<CountingLocationManager>();
    LocationManager::setShared(manager);
    ASSERT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::notDetermined);
    Orientation::shared().interfaceOrientation = 3;

    auto sky = SkyViewController::shared();
    auto main = std::dynamic_pointer_cast<MainScreenViewController>(delegate.makeMainScreen());
    ASSERT_TRUE(main);
    // Not shown on the screen: the offscreen platform has no GL for the sky view's widget.
    main->view()->resize(900, 700);
    main->beginAppearanceTransition(true, false);
    main->endAppearanceTransition();

    // The first appearance read the interface orientation again (an unturned screen: portrait).
    EXPECT_EQ(Orientation::shared().interfaceOrientation, 1);
    // The coordinates panel took the stored hidden state.
    ASSERT_TRUE(main->coordinatesView);
    EXPECT_TRUE(main->coordinatesViewHidden());
    EXPECT_TRUE(main->coordinatesView->isHidden());

    // The sky is on screen: its sampler runs at 0.1 a minute; under a menu at 0, and back after.
    EXPECT_EQ(sky->sampler->averageSamplesPerMinute, 0.1);
    EXPECT_TRUE(sky->sampler->running());
    main->tabButtonTappedWithSender(int(Menu::catalog));
    test::advanceMainQueue(0.3);
    EXPECT_EQ(sky->sampler->averageSamplesPerMinute, 0.0);
    EXPECT_TRUE(sky->isPaused());
    main->tabButtonTappedWithSender(int(Menu::catalog));
    test::advanceMainQueue(0.3);
    EXPECT_EQ(sky->sampler->averageSamplesPerMinute, 0.1);
    EXPECT_FALSE(sky->isPaused());

    // Nobody was asked before: the onboarding asks; "Allow" starts the location manager at once.
    auto* onboarding = dynamic_cast<ui::NavigationController*>(main->presentedViewController());
    ASSERT_NE(onboarding, nullptr);
    auto* request = dynamic_cast<LocationRequestViewController*>(onboarding->topViewController());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(manager->starts, 0);
    request->nextTapped();
    auto* question = dynamic_cast<ui::AlertController*>(request->presentedViewController());
    ASSERT_NE(question, nullptr);
    std::size_t allow = question->actions().size();
    for (std::size_t i = 0; i < question->actions().size(); ++i)
        if (question->actions()[i].title() == "Allow") allow = i;
    ASSERT_LT(allow, question->actions().size());
    question->choose(allow);
    EXPECT_EQ(manager->starts, 1);
    EXPECT_EQ(LocationAuthorization::status(), LocationAuthorizationStatus::authorizedWhenInUse);

    // Turning tracking off asks first, with the question as the alert's message.
    sky->setCompassTracking(true);
    sky->toggleCompass();
    auto* compass = dynamic_cast<ui::AlertController*>(topPresented(*main));
    ASSERT_NE(compass, nullptr);
    EXPECT_EQ(compass->alertTitle(), std::optional<std::string>("Compass"));
    EXPECT_EQ(compass->message(),
              std::optional<std::string>("Are you sure you'd like to disable compass tracking?"));
    ASSERT_EQ(compass->actions().size(), 3u);
    EXPECT_EQ(compass->actions()[1].style(), ui::AlertAction::Style::destructive);
    compass->choose(1);
    EXPECT_FALSE(sky->trackingFlag);

    // The sky view's rating prompt is a question in the window; the browser opens only on "Rate", and
    // the question is put once a year whatever the answer.
    std::vector<QUrl> pages;
    ui::WebView::setOpener([&](const QUrl& url) {
        pages.push_back(url);
        return true;
    });
    ASSERT_TRUE(sky->host.requestRating);
    auto ask = [&]() -> ui::AlertController* {
        sky->host.requestRating();
        auto* top = topPresented(*main);
        auto* alert = dynamic_cast<ui::AlertController*>(top);
        return alert &&
                       alert->message() == std::optional<std::string>("Enjoying Orvella? Rate it on its page")
                   ? alert
                   : nullptr;
    };
    auto answer = [](ui::AlertController& alert, const std::string& title) {
        for (std::size_t i = 0; i < alert.actions().size(); ++i)
            if (alert.actions()[i].title() == title) {
                alert.choose(i);
                test::advanceMainQueue(0.5); // the alert's closing
                return;
            }
        ADD_FAILURE() << "no answer " << title;
    };
    ui::AlertController* rating = ask();
    ASSERT_NE(rating, nullptr);
    EXPECT_TRUE(pages.empty());
    ASSERT_EQ(rating->actions().size(), 2u);
    EXPECT_EQ(rating->actions()[rating->cancelAction().value_or(9)].title(), "Not now");
    answer(*rating, "Not now");
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(ask(), nullptr);
    UserDefaults::standard().set(
        "lastRatingPromptOffered",
        Value(*UserDefaults::standard().doubleValue("lastRatingPromptOffered") - 366 * 86400.0));
    rating = ask();
    ASSERT_NE(rating, nullptr);
    answer(*rating, "Rate");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QUrl("https://orvella.example.org/"));
    ui::WebView::setOpener({});

    tearDownSkyComposition();
    // The shared catalogue root the main screen took goes with it (it would answer later broadcasts).
    CatalogRootViewController::setShared(nullptr);
    LocationManager::setShared(nullptr);
    Orientation::setShared(nullptr);
    // So does the location check with its waiting alert and timers (a later test would meet them).
    LocationVerification::setShared(nullptr);
}

// Stop on the time panel while the sky follows the clock, as the program wires the panel to the sky view
// and the main screen's time button: the lock goes, and the sky's date no longer advances.
TEST(AppWiring, StopOnTheTimePanelLeavesNowAndHoldsTheSky) {
    test::ensureApplication();
    test::TempHome home;
    test::DesktopServicesRestored restored;
    installSkyComposition(/*offscreen=*/true);
    SetupWorker::shared().services.makeSkyView();
    installDesktopServices();
    LocationManager::setShared(std::make_shared<CountingLocationManager>());

    auto sky = SkyViewController::shared();
    auto main = std::dynamic_pointer_cast<MainScreenViewController>(makeComposedMainScreen());
    ASSERT_TRUE(main);
    main->view()->resize(900, 700);
    main->beginAppearanceTransition(true, false);
    main->endAppearanceTransition();
    ASSERT_TRUE(sky->nowFlag());

    main->timeButtonTapped();
    auto panel = main->timeControl();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(main->timeButton->isOn());
    panel->stopButton->click();
    EXPECT_FALSE(sky->nowFlag());
    EXPECT_FALSE(main->timeButton->isOn());
    EXPECT_EQ(sky->deltaTimePerSecond(), 0);
    EXPECT_NE(panel->lockButton->title().find("☐"), std::string::npos);
    const double held = sky->julianDate();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sky->updateDate(); // a frame
    EXPECT_EQ(sky->julianDate(), held);

    panel->close();
    // The panel's fade-out ends with the test: its completion holds the panel.
    ui::Animation::finishAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tearDownSkyComposition();
    CatalogRootViewController::setShared(nullptr);
    LocationManager::setShared(nullptr);
    Orientation::setShared(nullptr);
    LocationVerification::setShared(nullptr);
}
