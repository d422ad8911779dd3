#include "shell/Application.h"
#include "shell/DesktopServices.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "events/NotificationWorker.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "gpu/HeadlessContext.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/StoredNotificationCenter.h"
#include "screens/ObjectDetailsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "shell/SkyComposition.h"
#include "ui/kit/QtMainQueue.h"

namespace orvella {

namespace {

bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
    } catch (const std::exception&) {
        return false;
    }
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

bool parseNumber(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && out >= 0 && out < 1e6;
    } catch (const std::exception&) {
        return false;
    }
}

// Services every run needs before start-up: the main queue on the event loop and the local
// notification centre (due notifications go to the log until a desktop presenter is installed).
void installBaseServices() {
    setMainQueue(std::make_shared<ui::QtMainQueue>());
    if (!LocalNotificationCenter::current()) {
        LocalNotificationCenter::setCurrent(
            std::make_shared<StoredNotificationCenter>(mainQueue(), [](const NotificationRequest& request) {
                ORV_LOG_INFO("Notification: " + request.content.title);
            }));
    }
    ObjectDetailsViewController::registerWithObjectModel();
}

// Spins the event loop until the set-up worker has finished.
void runSetupToEnd() {
    SetupWorker& worker = SetupWorker::shared();
    worker.setup();
    while (!worker.finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(2);
    }
}

int runSnapshot(const LaunchOptions& options) {
    const int width = options.width ? options.width : 1920;
    const int height = options.height ? options.height : 1080;
    try {
        // The headless context first: its device is the one every renderer uses.
        gpu::HeadlessContext::shared();
    } catch (const std::exception& e) {
        std::cerr << "orvella: no OpenGL 4.5 context for the snapshot: " << e.what() << "\n";
        return 1;
    }
    installSkyComposition(/*offscreen=*/true);
    runSetupToEnd();
    auto image = renderSkySnapshot(width, height);
    if (!image) {
        std::cerr << "orvella: the sky could not be drawn\n";
        return 1;
    }
    // Read-back alpha is whatever the passes blended; a picture of the sky is opaque.
    for (std::size_t i = 3; i < image->rgba.size(); i += 4)
        image->rgba[i] = 255;
    const std::filesystem::path path = std::filesystem::absolute(*options.snapshotPath);
    try {
        image->writePng(path);
    } catch (const std::exception& e) {
        std::cerr << "orvella: cannot write " << path.string() << ": " << e.what() << "\n";
        return 1;
    }
    std::cout << "Wrote the sky of "
              << DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::shortStyle)
                     ->string(now())
              << " (" << width << "x" << height << ") to " << path.string() << std::endl;
    return 0;
}

int runWindow(const LaunchOptions& options) {
    auto* delegate = new AppDelegate();
    if (options.width) delegate->initialSize = QSize(options.width, options.height);
    installSkyComposition(/*offscreen=*/false);
    installDesktopServices();
    installRunChecks(options, *delegate);
    delegate->applicationDidFinishLaunching();
    const int status = QApplication::exec();
    delete delegate;
    tearDownSkyComposition();
    return status;
}

} // namespace

std::string launchUsage() {
    return "Usage: orvella [--snapshot FILE] [--size WIDTHxHEIGHT] [--quit-after-first-frame] [--ui-check]\n"
           "               [--run-for SECONDS] [--measure-frames N] [--frame-log]\n"
           "With no display, or with --snapshot, Orvella starts off-screen and writes a PNG of the sky for\n"
           "the current time and place (default file: orvella-sky.png).\n";
}

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string* error) {
    LaunchOptions o;
    auto fail = [&](const std::string& why) -> std::optional<LaunchOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The option's value: the next argument, when there is one.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            return &args[++i];
        };
        if (a == "--snapshot") {
            auto v = value();
            if (!v || v->empty()) return fail("--snapshot needs a file name");
            o.snapshotPath = *v;
        } else if (a == "--size") {
            auto v = value();
            if (!v || !parseSize(*v, o.width, o.height))
                return fail("--size needs WIDTHxHEIGHT (64 to 16384)");
        } else if (a == "--quit-after-first-frame") {
            o.quitAfterFirstFrame = true;
        } else if (a == "--ui-check") {
            o.uiCheck = true;
        } else if (a == "--run-for") {
            auto v = value();
            if (!v || !parseNumber(*v, o.runSeconds)) return fail("--run-for needs a number of seconds");
        } else if (a == "--measure-frames") {
            auto v = value();
            double n = 0;
            if (!v || !parseNumber(*v, n) || n < 1) return fail("--measure-frames needs a positive count");
            o.measureFrames = int(n);
        } else if (a == "--frame-log") {
            o.frameLog = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            return fail("unknown option " + a);
        }
    }
    return o;
}

bool hasDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("QT_QPA_PLATFORM")) {
        const std::string platform = std::getenv("QT_QPA_PLATFORM");
        if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) return false;
        return true;
    }
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int orvellaMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseLaunchOptions(args, &error);
    if (!options) {
        std::cerr << "orvella: " << error << "\n" << launchUsage();
        return 2;
    }
    if (options->help) {
        std::cout << launchUsage();
        return 0;
    }
    const bool offscreen = options->snapshotPath.has_value() || !hasDisplay();
    if (offscreen) {
        if (!options->snapshotPath) options->snapshotPath = "orvella-sky.png";
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvella");
    installBaseServices();
    return offscreen ? runSnapshot(*options) : runWindow(*options);
}

} // namespace orvella
