/*
 * Tests of the application shell: brightness clamping and storage, the life-cycle notifications
 * the window's states post, and when set-up starts relative to the loading screen's paint. They
 * also cover the fade-out outliving the delegate, the launch option parser and its error texts,
 * the whole program's exit status and output, and the writing of pending notifications at program
 * end. Each delegate test gets a fresh temporary home and replaces set-up with an empty callback.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/StoredNotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/BrightnessOverlay.h"
#include "shell/LoadingViewController.h"
#include "ui/kit/Window.h"

using namespace orvella;

// Each value is forced into 0.2 to 1. Zero and negatives give 0.2, values above 1 give 1, and NaN
// gives 1.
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
        // The veil's alpha is the complement of the brightness: 1 - 0.6 = 0.4.
        EXPECT_NEAR(delegate.overlay()->veilAlpha(), 0.4, 1e-6);
        delegate.applicationWillResignActive();
        EXPECT_NEAR(*UserDefaults::standard().doubleValue("brightness"), 0.6, 1e-6);
    }
    // A stored 0 is clamped on the next launch, so the second delegate reads 0.2 rather than 0.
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
    // The tokens are kept until the end of the test so the observers stay registered while the
    // window changes state.
    std::vector<ObserverToken> tokens;
    for (const char* name :
         {applicationDidBecomeActive, applicationWillResignActive, applicationWillTerminate})
        tokens.emplace_back(NotificationCenter::shared().addObserver(
            name, [&](const std::string& n, const Value&) { posts.push_back(n); }));
    AppDelegate delegate;
    delegate.startSetup = [] {};
    // With show, launching posts the first did-become-active.
    delegate.applicationDidFinishLaunching(/*show=*/true);
    delegate.window()->setWindowState(Qt::WindowMinimized);
    delegate.window()->setWindowState(Qt::WindowNoState);
    delegate.window()->hide();
    delegate.window()->show();
    // Terminating posts a will-resign before will-terminate. The second call must post nothing
    // more, so the expected list ends with a single will-terminate.
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate();
    EXPECT_EQ(posts, (std::vector<std::string>{applicationDidBecomeActive, applicationWillResignActive,
                                               applicationDidBecomeActive, applicationWillResignActive,
                                               applicationDidBecomeActive, applicationWillResignActive,
                                               applicationWillTerminate}));
}

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false lets the paint still reach the widget, so counting does not change what
        // is drawn.
        return false;
    }
};

} // namespace

// The window shows before anything heavy: set-up (and the graphics driver's warm-up with it) starts
// only once the loading screen has been painted, not as the window is asked to show.
TEST(LifeCycle, SetUpStartsOnceTheLoadingScreenHasBeenPainted) {
    test::ensureApplication();
    test::TempHome home;
    AppDelegate delegate;
    PaintCounter counter;
    int setups = 0, paintsAtSetUp = -1;
    delegate.startSetup = [&] {
        ++setups;
        paintsAtSetUp = counter.paints;
    };
    delegate.applicationDidFinishLaunching(/*show=*/false);
    // The loading view exists only after launching, and the filter goes on before the window is
    // shown, so its first paint is counted.
    delegate.loadingViewController()->view()->installEventFilter(&counter);
    delegate.window()->makeKeyAndVisible();
    EXPECT_EQ(setups, 0) << "set-up started before the loading screen was painted";
    // The wait is bounded by 10, so a set-up that never starts fails the test instead of hanging
    // it.
    ASSERT_TRUE(test::pumpUntil([&] { return setups > 0; }, 10));
    EXPECT_GE(paintsAtSetUp, 1);
    delegate.loadingViewController()->view()->removeEventFilter(&counter);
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
        // Presenting the main screen switches the root once; the loading screen then fades out
        // over later main queue steps.
        delegate.presentMainScreen();
        ASSERT_TRUE(test::pumpUntil([&] { return delegate.rootSwitchCount() == 1; }, 5));
        // 0.2 into the fade, the loading screen must be partly transparent, strictly between 0 and
        // 1.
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

TEST(LaunchOptions, VerboseIsAskedForByName) {
    std::string error;
    EXPECT_TRUE(parseLaunchOptions({"--verbose"}, &error)->verbose);
    EXPECT_FALSE(parseLaunchOptions({}, &error)->verbose);
    // A switch given a value with = is rejected, and the error quotes that value.
    EXPECT_FALSE(parseLaunchOptions({"--verbose=1"}, &error).has_value());
    EXPECT_EQ(error, "--verbose takes no value, got 1");
}

TEST(LaunchOptions, ParsesTheCommandLine) {
    std::string error;
    auto o = parseLaunchOptions({"--snapshot", "sky.png", "--size", "1920x1080", "--run-for", "2.5"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->snapshotPath, "sky.png");
    EXPECT_EQ(o->width, 1920);
    EXPECT_EQ(o->height, 1080);
    EXPECT_DOUBLE_EQ(o->runSeconds, 2.5);
    // The --name=value form is taken as well as a separate argument, and several switches combine.
    o = parseLaunchOptions({"--size=800x600", "--measure-frames=30", "--ui-check", "--version"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_EQ(o->width, 800);
    EXPECT_EQ(o->height, 600);
    EXPECT_EQ(o->measureFrames, 30);
    EXPECT_TRUE(o->uiCheck);
    EXPECT_TRUE(o->version);
}

TEST(LaunchOptions, AWrongArgumentIsNamed) {
    // Each case pairs arguments with the exact error. Among them: a leading space, a minus sign
    // and an overflowing number are malformed sizes, each side must lie from 64 to 16384, and zero
    // or negative run times fail. An unknown option after --help still fails.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"sky.png"}, "unexpected argument sky.png"},
        {{"--snapshot"}, "--snapshot expects a file name, got nothing"},
        {{"--snapshot="}, "--snapshot expects a file name, got an empty value"},
        {{"--size", "abc"}, "--size expects WIDTHxHEIGHT, got abc"},
        {{"--size", "1920"}, "--size expects WIDTHxHEIGHT, got 1920"},
        {{"--size", " 80x80"}, "--size expects WIDTHxHEIGHT, got  80x80"},
        {{"--size", "-80x80"}, "--size expects WIDTHxHEIGHT, got -80x80"},
        {{"--size", "99999999999x80"}, "--size expects WIDTHxHEIGHT, got 99999999999x80"},
        {{"--size"}, "--size expects WIDTHxHEIGHT, got nothing"},
        {{"--size", "10x10"}, "--size expects each side from 64 to 16384 pixels, got 10x10"},
        {{"--size", "64x16385"}, "--size expects each side from 64 to 16384 pixels, got 64x16385"},
        {{"--run-for", "soon"}, "--run-for expects a positive number of seconds, got soon"},
        {{"--run-for", "-1"}, "--run-for expects a positive number of seconds, got -1"},
        {{"--run-for", "0"}, "--run-for expects a positive number of seconds, got 0"},
        {{"--run-for=0.0"}, "--run-for expects a positive number of seconds, got 0.0"},
        {{"--measure-frames", "0"}, "--measure-frames expects a positive whole number, got 0"},
        {{"--measure-frames", "2.5"}, "--measure-frames expects a positive whole number, got 2.5"},
        {{"--ui-check=yes"}, "--ui-check takes no value, got yes"},
        {{"--help", "--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const auto& [args, message] : bad) {
        std::string error;
        // The first argument is streamed with the failure to tell the cases apart.
        EXPECT_FALSE(parseLaunchOptions(args, &error).has_value()) << args.front();
        EXPECT_EQ(error, message);
    }
}

namespace {

struct ProgramRun {
    // -1 stays only if the program's status is never stored.
    int status = -1;
    std::string out, err;
};

// The whole program with these arguments, its standard output and error captured.
ProgramRun runProgram(std::vector<std::string> args) {
    // The program name is put first as argv[0]. The argv pointers point into the strings of args,
    // so args must outlive the call, and the trailing null ends the list as C's main expects.
    args.insert(args.begin(), "orvella");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    // Both streams' buffers are swapped for string buffers and put back before the text is read,
    // so later tests print to the real streams.
    auto* oldOut = std::cout.rdbuf(out.rdbuf());
    auto* oldErr = std::cerr.rdbuf(err.rdbuf());
    ProgramRun run;
    run.status = orvellaMain(int(args.size()), argv.data());
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace

TEST(CommandLine, AWrongArgumentEndsWithStatusTwoAndNamesIt) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "orvella: unknown option --bogus\nTry 'orvella --help' for the options.\n"},
        {{"--size", "abc"},
         "orvella: --size expects WIDTHxHEIGHT, got abc\nTry 'orvella --help' for the options.\n"},
        // A run for no time at all would never end.
        {{"--run-for", "0"},
         "orvella: --run-for expects a positive number of seconds, got 0\nTry 'orvella --help' for the "
         "options.\n"},
    };
    for (const auto& [args, message] : cases) {
        ProgramRun run = runProgram(args);
        // A wrong argument gives status 2, the message and a hint on standard error, and nothing
        // on standard output.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandLine, VersionIsTheBundlesVersion) {
    ProgramRun run = runProgram({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Orvella " + AppInfo::appVersion() + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, HelpListsEveryOptionAndVariableOnALineOfItsOwn) {
    ProgramRun run = runProgram({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::map<std::string, int> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        // Every help line is at most 110 characters.
        EXPECT_LE(line.size(), 110u) << line;
        std::istringstream words(line);
        std::string first;
        words >> first;
        // Only lines that start with two spaces count, keyed by their first word, so each option
        // or variable must lead exactly one such line.
        if (line.rfind("  ", 0) == 0) ++lines[first];
    }
    for (const char* name : {"ORVELLA_HOME", "ORVELLA_RESOURCES", "XDG_DATA_HOME", "DISPLAY",
                             "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "SCREENSHOTS", "HIDE_UI", "ORVELLA_VERBOSE"})
        EXPECT_EQ(lines[name], 1) << name;
    // Each option of the table has its line, and the parser takes it (with a value where it wants one).
    EXPECT_EQ(lines["-h,"], 1);
    for (const LaunchOption& option : launchOptionTable()) {
        SCOPED_TRACE(option.name);
        if (std::string(option.name) != "--help") {
            EXPECT_EQ(lines[option.name], 1);
        }
        std::vector<std::string> args{option.name};
        // A non-empty argument text marks an option that wants a value, so its example is passed
        // after it.
        if (*option.argument) args.emplace_back(option.example);
        std::string error;
        EXPECT_TRUE(parseLaunchOptions(args, &error).has_value()) << error;
    }
    // The parser takes nothing the table leaves out.
    std::string error;
    // A near miss of an option's name is refused, not matched to it.
    EXPECT_FALSE(parseLaunchOptions({"--frames-log"}, &error));
    EXPECT_EQ(error, "unknown option --frames-log");
    // A frame log holds the sky's clock, and says so.
    EXPECT_NE(run.out.find("  --frame-log               print a line for each paint of the sky; stops the "
                           "sky's clock at the launch moment\n"),
              std::string::npos);
}

// The end of a run writes the pending notifications that wait for the event loop's next turn and lets the
// centre go while everything its write uses is there (a write left to static destruction used a record
// already destroyed); whoever else still holds the centre does not keep the write back.
TEST(ProgramEnd, PendingNotificationsAreWrittenBeforeStaticDestruction) {
    test::TempHome home;
    // The current centre is kept so it can be put back when the test ends.
    const auto previous = LocalNotificationCenter::current();
    // The delivery callback does nothing; only the write of the pending list matters here.
    auto center = std::make_shared<StoredNotificationCenter>(mainQueue(), [](const NotificationRequest&) {});
    LocalNotificationCenter::setCurrent(center);
    NotificationRequest request;
    request.identifier = "full-moon";
    request.content.title = "Full Moon";
    request.timeInterval = 3600;
    center->add(request);
    const auto file = pathForDocumentsFile("pendingNotifications.json");
    // The file does not exist yet because the write is queued on the main queue, not done on add.
    EXPECT_FALSE(std::filesystem::exists(file)); // the write waits for the queue
    // Finishing the run must write the file and leave no current centre.
    finishRun();
    EXPECT_EQ(LocalNotificationCenter::current(), nullptr);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_NE(test::readTextFile(file).find("Full Moon"), std::string::npos);
    // The saved centre is put back so later tests find what they had.
    LocalNotificationCenter::setCurrent(previous);
}
