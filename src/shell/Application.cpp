#include "shell/Application.h"
#include "shell/DesktopServices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include "astro/Location.h"
#include "events/NotificationWorker.h"
#include "foundation/Bundle.h"
#include "foundation/Formatting.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "gpu/HeadlessContext.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/StoredNotificationCenter.h"
#include "screens/ObjectDetailsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/MainScreenViewController.h"
#include "shell/ScreenResolution.h"
#include "shell/SetupWorker.h"
#include "shell/SkyComposition.h"
#include "shell/TerminationSignals.h"
#include "ui/kit/Animation.h"
#include "ui/kit/QtMainQueue.h"

namespace orvella {

namespace {

// "WIDTHxHEIGHT", both plain decimal numbers; the range is the caller's.
bool parseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 9 || text.size() - x - 1 > 9)
        return false;
    auto digits = [](const std::string& t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string width = text.substr(0, x), height = text.substr(x + 1);
    if (!digits(width) || !digits(height)) return false;
    w = std::stoi(width);
    h = std::stoi(height);
    return true;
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

// Spins the event loop until the set-up worker has finished.
void runSetupToEnd() {
    SetupWorker& worker = SetupWorker::shared();
    worker.setup();
    while (!worker.finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(2);
    }
}

// After the event loop has ended: a set-up that had started runs to its end (its steps take a second or
// two and wait for the main queue).
void finishSetupAfterQuit() {
    SetupWorker& worker = SetupWorker::shared();
    while (worker.started() && !worker.finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(2);
    }
}

// The place and the moment of the sky drawn off screen, for the line that reports the picture.
std::string drawnPlaceAndMoment(double julianDate) {
    std::string place;
    auto location = Location::current();
    const bool stored = std::filesystem::exists(pathForDocumentsFile("Location.plist"));
    if (location && (stored || location->latitude != 0 || location->longitude != 0)) {
        place = latitudeString(location->latitude) + " " + longitudeString(location->longitude);
    } else if (location) {
        place = "0° N 0° E (no place stored yet)";
    } else {
        place = "no place";
    }
    const std::string moment =
        DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::shortStyle)
            ->string(dateFromJulianDate(julianDate));
    return "the sky over " + place + " at " + moment;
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
    // A signal during the run ends it once start-up is through (the settings are then written at exit),
    // without drawing.
    TerminationSignals::install([](int) {});
    runSetupToEnd();
    if (const int signal = TerminationSignals::received()) {
        std::cerr << "orvella: stopped by " << TerminationSignals::name(signal) << "; no picture written\n";
        return 128 + signal;
    }
    double drawnJulianDate = julianDateNow();
    auto image = renderSkySnapshot(width, height, &drawnJulianDate);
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
    std::cout << "Wrote " << drawnPlaceAndMoment(drawnJulianDate) << " (" << width << "x" << height << ") to "
              << path.string() << std::endl;
    return 0;
}

int runWindow(const LaunchOptions& options) {
    auto* delegate = new AppDelegate();
    if (options.width) delegate->initialSize = QSize(options.width, options.height);
    installSkyComposition(/*offscreen=*/false);
    installDesktopServices();
    installRunChecks(options, *delegate);
    // A kill, Ctrl+C or a logout quits as the window's own quit does: the application announces that it
    // terminates (the settings are written, the crash flag cleared) and the event loop ends.
    TerminationSignals::install([](int) { QCoreApplication::quit(); });
    delegate->applicationDidFinishLaunching();
    const int status = QApplication::exec();
    // A quit during start-up: the set-up steps hand work to the main queue and wait for it, so they are
    // let finish before anything they use goes away.
    finishSetupAfterQuit();
    // A slide or fade still running ends now, while the views its completion refers to exist.
    ui::Animation::finishAll();
    delete delegate;
    tearDownSkyComposition();
    // A screen going away hands its view to deleteLater (the view may be inside one of its own events);
    // with the event loop over, nothing would deliver those deletions: a page never put in the window (the
    // settings, when no menu was opened) would outlive the application. They are delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace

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

std::string launchVersion() {
    return "Orvella " ORVELLA_VERSION "\n";
}

const std::vector<LaunchOption>& launchOptionTable() {
    static const std::vector<LaunchOption> table = {
        {"--snapshot", "", "FILE", "sky.png",
         "write a PNG of the sky to FILE and end (with no display: orvella-sky.png)"},
        {"--size", "", "WIDTHxHEIGHT", "640x480",
         "size of the window or the snapshot in pixels, each side 64 to 16384"},
        {"--quit-after-first-frame", "", "", "", "end once the sky's first frame is drawn"},
        {"--ui-check", "", "", "", "draw the first frame, open each menu and the time panel, then quit"},
        {"--run-for", "", "SECONDS", "2.5", "quit after running this many seconds"},
        {"--measure-frames", "", "N", "10", "redraw continuously and print the mean time of N frames"},
        {"--frame-log", "", "", "",
         "print a line for each paint of the sky; stops the sky's clock at the launch moment"},
        {"--version", "", "", "", "print the version and end"},
        {"--help", "-h", "", "", "print this help and end"},
    };
    return table;
}

const LaunchOption* findLaunchOption(const std::string& spelling) {
    for (const LaunchOption& option : launchOptionTable())
        if (spelling == option.name || (*option.shortName && spelling == option.shortName)) return &option;
    return nullptr;
}

std::string launchUsage() {
    std::string options;
    for (const LaunchOption& option : launchOptionTable()) {
        std::string spelling = std::string(*option.shortName ? std::string(option.shortName) + ", " : "") +
                               option.name + (*option.argument ? std::string(" ") + option.argument : "");
        spelling.resize(std::max<std::size_t>(spelling.size() + 1, 26), ' ');
        options += "  " + spelling + option.help + "\n";
    }
    return "Usage: orvella [OPTION]...\n"
           "Opens Orvella's window. With no display, or with --snapshot, starts off-screen and writes a PNG\n"
           "of the sky for the current time and place instead.\n"
           "\n"
           "Options:\n" +
           options +
           "\n"
           "Environment:\n"
           "  ORVELLA_HOME              folder of the settings and user data (default "
           "$XDG_DATA_HOME/Orvella)\n"
           "  ORVELLA_RESOURCES         folder of the built-in data (default: the one installed with the "
           "program)\n"
           "  XDG_DATA_HOME             base of the user data folder when ORVELLA_HOME is unset "
           "(~/.local/share)\n"
           "  DISPLAY                   the X11 display for the window; with no display the snapshot is "
           "written\n"
           "  WAYLAND_DISPLAY           the Wayland display for the window\n"
           "  QT_QPA_PLATFORM           Qt's window system; offscreen or minimal writes the snapshot\n"
           "  LANGUAGE                  the interface's language until one is chosen in the settings\n"
           "  LC_ALL, LC_MESSAGES, LANG the language when LANGUAGE is unset, in this order\n"
           "  SCREENSHOTS               when set, start from empty settings (for screenshots)\n"
           "  HIDE_UI                   when set, hide the interface over the sky\n"
           "\n"
           "Exit status: 0 on success, 1 when the sky cannot be drawn or written, 2 for a wrong argument.\n";
}

std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& args, std::string* error) {
    LaunchOptions o;
    auto fail = [&](const std::string& why) -> std::optional<LaunchOptions> {
        if (error) *error = why;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--name=value" is the same as "--name value".
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        if (name.rfind("--", 0) == 0) {
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        // Only what the help lists is an option.
        if (name.rfind("-", 0) == 0 && name.size() > 1 && !findLaunchOption(name))
            return fail("unknown option " + name);
        // The option's value: after "=", else the next argument; nothing when there is none.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        auto got = [](const std::optional<std::string>& v) {
            return v ? (v->empty() ? "an empty value" : *v) : "nothing";
        };
        auto flag = [&](bool& target) -> bool {
            if (inlineValue) return false;
            target = true;
            return true;
        };
        if (name == "--snapshot") {
            auto v = value();
            if (!v || v->empty()) return fail("--snapshot expects a file name, got " + got(v));
            o.snapshotPath = *v;
        } else if (name == "--size") {
            auto v = value();
            int w = 0, h = 0;
            if (!v || !parseSize(*v, w, h)) return fail("--size expects WIDTHxHEIGHT, got " + got(v));
            if (w < 64 || h < 64 || w > 16384 || h > 16384)
                return fail("--size expects each side from 64 to 16384 pixels, got " + *v);
            o.width = w;
            o.height = h;
        } else if (name == "--run-for") {
            auto v = value();
            if (!v || !parseNumber(*v, o.runSeconds))
                return fail("--run-for expects a number of seconds, got " + got(v));
        } else if (name == "--measure-frames") {
            auto v = value();
            double n = 0;
            if (!v || !parseNumber(*v, n) || n < 1 || n != std::floor(n))
                return fail("--measure-frames expects a positive whole number, got " + got(v));
            o.measureFrames = int(n);
        } else if (name == "--quit-after-first-frame" || name == "--ui-check" || name == "--frame-log" ||
                   name == "--help" || name == "-h" || name == "--version") {
            bool& target = name == "--quit-after-first-frame" ? o.quitAfterFirstFrame
                           : name == "--ui-check"             ? o.uiCheck
                           : name == "--frame-log"            ? o.frameLog
                           : name == "--version"              ? o.version
                                                              : o.help;
            if (!flag(target)) return fail(name + " takes no value, got " + *inlineValue);
        } else if (name.rfind("-", 0) == 0 && name.size() > 1) {
            return fail("unknown option " + name);
        } else {
            return fail("unexpected argument " + (name.empty() ? std::string("\"\"") : name));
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
        std::cerr << "orvella: " << error << "\n"
                  << "Try 'orvella --help' for the options.\n";
        return 2;
    }
    if (options->help) {
        std::cout << launchUsage();
        return 0;
    }
    if (options->version) {
        std::cout << launchVersion();
        return 0;
    }
    const bool offscreen = options->snapshotPath.has_value() || !hasDisplay();
    if (offscreen) {
        if (!options->snapshotPath) options->snapshotPath = "orvella-sky.png";
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!offscreen) followDisplayResolution();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvella");
    installBaseServices();
    const int status = offscreen ? runSnapshot(*options) : runWindow(*options);
    TerminationSignals::uninstall();
    return status;
}

} // namespace orvella
