#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/BrightnessOverlay.h"
#include "ui/kit/Window.h"

using namespace orvella;

TEST(Brightness, StoredValuesAreClampedSoTheWindowNeverDisappears) {
    EXPECT_FLOAT_EQ(BrightnessOverlay::clampedBrightness(0), 0.2f);
    EXPECT_FLOAT_EQ(BrightnessOverlay::clampedBrightness(-3), 0.2f);
    EXPECT_FLOAT_EQ(BrightnessOverlay::clampedBrightness(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(BrightnessOverlay::clampedBrightness(7), 1.0f);
    EXPECT_FLOAT_EQ(BrightnessOverlay::clampedBrightness(NAN), 1.0f);
}

TEST(Brightness, ReadAtLaunchStoredAtResignation) {
    test::ensureApplication();
    test::TempHome home;
    {
        AppDelegate delegate;
        delegate.startSetup = [] {};
        delegate.applicationDidFinishLaunching(/*show=*/false);
        EXPECT_FLOAT_EQ(delegate.brightness(), 1.0f); // no key
        EXPECT_TRUE(delegate.overlay()->isHidden());
        delegate.setBrightness(0.6f);
        EXPECT_NEAR(delegate.overlay()->veilAlpha(), 0.4, 1e-6);
        delegate.applicationWillResignActive();
        EXPECT_NEAR(*UserDefaults::standard().doubleValue("brightness"), 0.6, 1e-6);
    }
    UserDefaults::standard().set("brightness", Value(0.0));
    AppDelegate delegate;
    delegate.startSetup = [] {};
    delegate.applicationDidFinishLaunching(/*show=*/false);
    EXPECT_FLOAT_EQ(delegate.brightness(), 0.2f);
    // The veil lets the input through to the screens.
    EXPECT_TRUE(delegate.overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(LifeCycle, ShownIsActiveMinimisedOrHiddenResignsQuitTerminates) {
    test::ensureApplication();
    test::TempHome home;
    std::vector<std::string> posts;
    std::vector<ObserverToken> tokens;
    for (const char* name :
         {applicationDidBecomeActive, applicationWillResignActive, applicationWillTerminate})
        tokens.emplace_back(NotificationCenter::shared().addObserver(
            name, [&](const std::string& n, const Value&) { posts.push_back(n); }));
    AppDelegate delegate;
    delegate.startSetup = [] {};
    delegate.applicationDidFinishLaunching(/*show=*/true);
    delegate.window()->setWindowState(Qt::WindowMinimized);
    delegate.window()->setWindowState(Qt::WindowNoState);
    delegate.window()->hide();
    delegate.window()->show();
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate();
    EXPECT_EQ(posts, (std::vector<std::string>{applicationDidBecomeActive, applicationWillResignActive,
                                               applicationDidBecomeActive, applicationWillResignActive,
                                               applicationDidBecomeActive, applicationWillResignActive,
                                               applicationWillTerminate}));
}

TEST(LifeCycle, TheApplicationMayEndWhileTheLoadingScreenFadesOut) {
    test::ensureApplication();
    test::TempHome home;
    auto mainScreen = std::make_shared<ui::ViewController>();
    {
        AppDelegate delegate;
        delegate.startSetup = [] {};
        delegate.makeMainScreen = [&] { return mainScreen; };
        delegate.applicationDidFinishLaunching(/*show=*/true);
        delegate.presentMainScreen();
        ASSERT_TRUE(test::pumpUntil([&] { return delegate.rootSwitchCount() == 1; }, 5));
        test::advanceMainQueue(0.2);
        EXPECT_GT(delegate.loadingScreenOpacity(), 0.0);
        EXPECT_LT(delegate.loadingScreenOpacity(), 1.0);
    }
    // The fade's remaining steps find neither the delegate nor its window.
    test::advanceMainQueue(1.0);
}

TEST(LaunchOptions, FrameLogIsAskedForByName) {
    std::string error;
    auto o = parseLaunchOptions({"--run-for", "8", "--frame-log"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->frameLog);
    EXPECT_FALSE(parseLaunchOptions({"--run-for", "8"}, &error)->frameLog);
}

TEST(LaunchOptions, ParsesTheCommandLine) {
    std::string error;
    auto o = parseLaunchOptions({"--snapshot", "sky.png", "--size", "1920x1080", "--run-for", "2.5"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->snapshotPath, "sky.png");
    EXPECT_EQ(o->width, 1920);
    EXPECT_EQ(o->height, 1080);
    EXPECT_DOUBLE_EQ(o->runSeconds, 2.5);
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--snapshot"}, "--snapshot needs a file name"},
        {{"--size", "1920"}, "--size needs WIDTHxHEIGHT (64 to 16384)"},
        {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT (64 to 16384)"},
        {{"--measure-frames", "0"}, "--measure-frames needs a positive count"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& [args, message] : bad) {
        EXPECT_FALSE(parseLaunchOptions(args, &error).has_value());
        EXPECT_EQ(error, message);
    }
}
