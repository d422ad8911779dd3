#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "events/NotificationWorker.h"
#include "foundation/Logger.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "platform/StoredNotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/BrightnessOverlay.h"
#include "shell/LoadingViewController.h"
#include "shell/SetupWorker.h"
#include "sky/Constellation.h"
#include "sky/Exoplanet.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/kit/Window.h"

using namespace orvella;

namespace {

// Records the progress the loading screen hears, in order.
class RecordingLoadingScreen : public LoadingViewController {
public:
    std::vector<float> reports;
    void updateTo(float progress) override {
        reports.push_back(progress);
        LoadingViewController::updateTo(progress);
    }
};

} // namespace

// The whole start-up with the real resources, from the launch to the main screen: one process runs it
// once, so one test covers the order, the progress, the root switch and the became-active routine.
TEST(Startup, StepsRunInOrderWithProgressAndTheRootSwitchesOnce) {
    test::ensureApplication();
    test::TempHome home;
    auto center = std::make_shared<StoredNotificationCenter>(mainQueue(), [](const NotificationRequest&) {});
    LocalNotificationCenter::setCurrent(center);

    std::vector<std::string> calls;
    // Only the services named here: none that an earlier test's program installed.
    test::DesktopServicesRestored restored;
    SetupWorker& worker = SetupWorker::shared();
    worker.services = {};
    worker.trace = [&](const std::string& call) { calls.push_back(call); };
    int skyViewsMade = 0;
    worker.services.makeSkyView = [&] { ++skyViewsMade; };
    int debugLoads = 0;
    worker.services.loadDebugMode = [&] { ++debugLoads; };
    int startMessages = 0;
    worker.services.sendStartApp = [&] { ++startMessages; };

    AppDelegate delegate;
    auto mainScreen = std::make_shared<ui::ViewController>();
    delegate.makeMainScreen = [&] { return mainScreen; };
    const auto runsBefore = runCount;
    delegate.applicationDidFinishLaunching(/*show=*/false);
    // A recording loading screen in place of the plain one, before the window shows it.
    auto loading = std::make_shared<RecordingLoadingScreen>();
    loading->presentMainScreen = [&] { delegate.presentMainScreen(); };
    worker.delegate = loading;
    delegate.window()->setRootViewController(loading);
    delegate.window()->makeKeyAndVisible();

    ASSERT_TRUE(test::pumpUntil([&] { return worker.finished(); }, 120)) << "set-up did not end";
    EXPECT_EQ(loading->reports, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    EXPECT_EQ(skyViewsMade, 1);

    const std::vector<std::string> expected = {"setup",
                                               "makeSkyView",
                                               "AppSettings.load",
                                               "DebugMode.load",
                                               "loadDeltaTTable",
                                               "Styles.setup",
                                               "Translate.setup",
                                               "Constellation.load",
                                               "Star.loadStars",
                                               "DeepSkyObject.loadObjects",
                                               "DSOSprite.load_sprites",
                                               "MeteorShower.loadShowers",
                                               "MovingObject.loadPlanets",
                                               "MovingObject.loadAsteroids",
                                               "MovingObject.loadMoons",
                                               "makeDownloaders",
                                               "Exoplanet.loadExoplanets",
                                               "Location.startup",
                                               "Settings.read",
                                               "startNotificationSchedulers",
                                               "finish",
                                               "appDidBecomeActive"};
    EXPECT_EQ(calls, expected);

    // What the steps loaded, from the real resources.
    EXPECT_FALSE(Constellation::constellations().empty());
    EXPECT_GE(MovingObject::planets().size(), 8u);
    EXPECT_FALSE(MovingObject::moons().empty());
    EXPECT_FALSE(MovingObject::comets().empty());
    EXPECT_FALSE(Exoplanet::array().empty());
    EXPECT_EQ(worker.cometDownloader, &CometDownloader::shared());
    EXPECT_EQ(worker.exoplanetDownloader, &ExoplanetDownloader::shared());
    ASSERT_TRUE(worker.cometDownloader->timer());

    // The became-active routine of the end of set-up.
    EXPECT_EQ(runCount, runsBefore + 1);
    EXPECT_EQ(UserDefaults::standard().stringValue("lastVersionRun"), AppInfo::appVersion());
    EXPECT_TRUE(NotificationWorker::shared().ready());
    EXPECT_EQ(debugLoads, 1);

    // The main screen becomes the root once, under a still picture of the loading screen that then
    // fades out over 0.5 s onto it: the window never goes black in between.
    ASSERT_TRUE(test::pumpUntil([&] { return delegate.rootSwitchCount() > 0; }, 5));
    EXPECT_EQ(delegate.rootSwitchCount(), 1);
    EXPECT_EQ(delegate.window()->rootViewController(), mainScreen.get());
    EXPECT_DOUBLE_EQ(delegate.loadingScreenOpacity(), 1.0);
    EXPECT_TRUE(delegate.overlay()->isHidden()) << "no black veil over the change";
    test::advanceMainQueue(0.25);
    EXPECT_GT(delegate.loadingScreenOpacity(), 0.0);
    EXPECT_LT(delegate.loadingScreenOpacity(), 1.0);
    EXPECT_TRUE(delegate.overlay()->isHidden());
    test::advanceMainQueue(0.35);
    EXPECT_DOUBLE_EQ(delegate.loadingScreenOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(delegate.overlay()->visibility(), 1.0);
    EXPECT_EQ(delegate.rootSwitchCount(), 1);
    // The start-up message leaves 2 s after the routine.
    EXPECT_EQ(startMessages, 0);
    test::advanceMainQueue(1.5);
    EXPECT_EQ(startMessages, 1);

    // Each later activation counts once and fetches the debug switch again.
    delegate.setActive(false);
    delegate.setActive(true);
    test::pumpUntil([] { return manualMainQueue()->pendingCount() == 0; }, 1);
    EXPECT_EQ(runCount, runsBefore + 2);
    EXPECT_EQ(debugLoads, 2);

    // Quitting saves the settings and clears the crash flag.
    delegate.applicationWillTerminate();
    EXPECT_EQ(UserDefaults::standard().boolValue("crashed"), false);
    worker.trace = nullptr;
}
