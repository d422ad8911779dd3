#include "shell/Application.h"
#include "shell/DesktopServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "astro/Location.h"
#include "catalog/FixedObjectDatabase.h"
#include "events/NotificationWorker.h"
#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Formatting.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "gpu/HeadlessContext.h"
#include "platform/GioMemoryMonitor.h"
#include "platform/InstanceLock.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/MemoryWarningSource.h"
#include "platform/PressureStallTrigger.h"
#include "platform/StoredNotificationCenter.h"
#include "render/SkyReadAhead.h"
#include "screens/ObjectDetailsViewController.h"
#include "shell/AppDelegate.h"
#include "shell/BuiltInData.h"
#include "shell/GraphicsWarmUp.h"
#include "shell/MainScreenViewController.h"
#include "shell/RunningWindow.h"
#include "shell/ScreenResolution.h"
#include "shell/SetupWorker.h"
#include "shell/SkyComposition.h"
#include "shell/TerminationSignals.h"
#include "shell/TimeZonePlace.h"
#include "ui/kit/Animation.h"
#include "ui/kit/QtMainQueue.h"
#include "ui/kit/Window.h"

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

// After the event loop has ended: a set-up that had started runs to its end, or to where the end of the
// run made it give up (the step under way, at most a second or two, ends first; its steps wait for the
// main queue).
void finishSetupAfterQuit() {
    SetupWorker& worker = SetupWorker::shared();
    while (worker.started() && !worker.over()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(2);
    }
}

// The place and the moment of the sky drawn off screen, for the line that reports the picture.
std::string drawnPlaceAndMoment(double julianDate) {
    std::string place;
    auto location = Location::current();
    const bool stored = std::filesystem::exists(pathForDocumentsFile(kLocationFile));
    if (location && (stored || location->latitude != 0 || location->longitude != 0)) {
        place = latitudeString(location->latitude) + " " + longitudeString(location->longitude);
        if (const std::string name = location->name(); !name.empty()) place = name + " (" + place + ")";
    } else if (location) {
        place = "0° N 0° E (no place stored yet)";
    } else {
        place = "no place";
    }
    const Date date = dateFromJulianDate(julianDate);
    std::string moment =
        DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::shortStyle)
            ->string(date);
    if (location)
        if (auto zone = otherZoneNote(*location, date)) moment += " " + *zone;
    return "the sky over " + place + " at " + moment;
}

// Writes the picture to a file of its own beside `path` (made new, never through a link) and renames it
// over `path`: a reader never sees half a picture, and when anything fails only that file of its own is
// removed. What stands at `path` must be a regular file (it is replaced, keeping its permissions) or
// nothing: a link, a device, a folder or anything else there is left alone and the write refused.
bool writeSnapshotFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                       std::string& error) {
    struct stat target {};
    const bool exists = ::lstat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        error = S_ISLNK(target.st_mode) ? "it is a symbolic link" : "it is not a regular file";
        return false;
    }
    std::filesystem::path temporary;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
        temporary = path.parent_path() / ("." + path.filename().string() + ".tmp-" +
                                          std::to_string(::getpid()) + "-" + std::to_string(n));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    errno = 0;
    bool written = !exists || ::fchmod(fd, target.st_mode & 07777) == 0;
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            written = false;
        else
            done += std::size_t(n);
    }
    written = written && ::fsync(fd) == 0;
    if (!written) error = std::strerror(errno ? errno : EIO);
    if (::close(fd) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written) ::unlink(temporary.c_str());
    return written;
}

// The picture of a run with no display and no --snapshot: "orvella-sky.png" in the user's Pictures folder
// ($XDG_PICTURES_DIR, else the one the desktop's user-dirs.dirs names, else ~/Pictures) when that folder
// exists, else in Orvella's own data folder.
std::filesystem::path defaultSnapshotPath() {
    std::error_code ec;
    std::vector<std::filesystem::path> folders;
    if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures)
        folders.emplace_back(pictures);
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!standard.isEmpty()) folders.emplace_back(standard.toStdString());
    for (const auto& folder : folders)
        if (folder.is_absolute() && std::filesystem::is_directory(folder, ec))
            return folder / "orvella-sky.png";
    return documentsDirectory() / "orvella-sky.png";
}

// The first catalogue read that failed during a run without a window.
struct DamageSeen {
    std::mutex lock;
    std::optional<BuiltInDataProblem> problem;
};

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
    // A catalogue found damaged while reading ends the run without a picture (the sky would lack it).
    auto damage = std::make_shared<DamageSeen>();
    FixedObjectDatabase::setDamageReporter([damage](const std::string& path, const std::string& problem) {
        std::lock_guard guard(damage->lock);
        if (!damage->problem) damage->problem = catalogueProblem(path, problem);
    });
    struct ReporterReset {
        ~ReporterReset() { FixedObjectDatabase::setDamageReporter({}); }
    } reporterReset;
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
    {
        std::lock_guard guard(damage->lock);
        if (damage->problem) {
            showBuiltInDataProblem(*damage->problem, /*window=*/false);
            return kBuiltInDataStatus;
        }
    }
    const std::filesystem::path path = std::filesystem::absolute(*options.snapshotPath);
    std::string error;
    try {
        if (!writeSnapshotFile(path, image->encodePng(), error)) {
            std::cerr << "orvella: cannot write " << path.string() << ": " << error << "\n";
            return 1;
        }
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
    // A catalogue found damaged while reading: the user is told, then the run ends in order (the settings
    // written, the crash flag cleared) with the status of damaged built-in data.
    FixedObjectDatabase::setDamageReporter([](const std::string& path, const std::string& problem) {
        static std::atomic<bool> shown{false};
        if (shown.exchange(true)) return;
        const BuiltInDataProblem seen = catalogueProblem(path, problem);
        mainQueue().async([seen] {
            showBuiltInDataProblem(seen, /*window=*/true);
            QCoreApplication::exit(kBuiltInDataStatus);
        });
    });
    // A kill, Ctrl+C or a logout quits as the window's own quit does: the application announces that it
    // terminates (the settings are written, the crash flag cleared) and the event loop ends.
    TerminationSignals::install([](int) { QCoreApplication::quit(); });
    delegate->applicationDidFinishLaunching();
    // A second window start on this folder brings this window forward.
    listenForRaiseRequests(documentsDirectory(), [delegate]() -> QWidget* { return delegate->window(); });
    const int status = QApplication::exec();
    stopListeningForRaiseRequests();
    endWindowRun(delegate);
    return status;
}

// The home folder named by the environment as it will be used: ORVELLA_HOME made absolute (the raise
// socket and every store need a path that does not depend on the working folder), and XDG_DATA_HOME only
// when absolute, as the XDG rules say. False, with the reason, when nothing names a home at all.
bool settleHomeFolder(std::string& why) {
    if (const char* home = std::getenv("ORVELLA_HOME"); home && *home) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(home, ec);
        if (ec) {
            why = "ORVELLA_HOME (" + std::string(home) + ") cannot be made absolute: " + ec.message();
            return false;
        }
        ::setenv("ORVELLA_HOME", absolute.lexically_normal().c_str(), 1);
        return true;
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME");
        xdg && *xdg && std::filesystem::path(xdg).is_relative())
        ::unsetenv("XDG_DATA_HOME");
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return true;
    if (const char* home = std::getenv("HOME"); home && *home) return true;
    why = "no folder for the settings: set ORVELLA_HOME, XDG_DATA_HOME or HOME";
    return false;
}

// Whether the run changes the settings for its own ends and must not keep what it changes: the
// screenshot switch starts from empty settings, --measure-frames speeds the sky's clock up and
// --frame-log stops it.
bool runsOnACopyOfTheSettings(const LaunchOptions& options) {
    return std::getenv("SCREENSHOTS") != nullptr || options.measureFrames > 0 || options.frameLog;
}

// A private copy of the home's files (links, sockets, the lock and unfinished writes left out), made the
// run's home and removed when the process exits (after the last writes of the stores at exit); every
// store of the run reads and writes the copy, so the user's own settings stay exactly as they were.
class HomeCopy {
public:
    static bool make(const std::filesystem::path& home, std::string& why) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "orvella-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            why = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
            return false;
        }
        path_ = pattern;
        std::atexit(remove);
        for (auto it = fs::recursive_directory_iterator(home, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path relative = it->path().lexically_relative(home);
            const std::string name = it->path().filename().string();
            const fs::file_status status = it->symlink_status(ec);
            if (ec) break;
            if (fs::is_directory(status)) {
                fs::create_directory(path_ / relative, ec);
            } else if (fs::is_regular_file(status) && name != InstanceLock::kFileName &&
                       name.find(".tmp-") == std::string::npos) {
                if (!copyFileAtomically(it->path(), path_ / relative, FileAccess::privateToUser)) {
                    why = "cannot copy " + it->path().string();
                    return false;
                }
            }
        }
        if (ec) {
            why = "cannot read " + home.string() + ": " + ec.message();
            return false;
        }
        ::setenv("ORVELLA_HOME", path_.c_str(), 1);
        return true;
    }

private:
    static void remove() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    static inline std::filesystem::path path_;
};

} // namespace

void endStartUp() {
    // A quit during start-up: the set-up steps hand work to the main queue and wait for it, so they are
    // let finish before anything they use goes away.
    finishSetupAfterQuit();
    // So are the graphics driver's warm-up and the first view's read-ahead, which start-up began on
    // threads of their own.
    finishGraphicsDriverWarmUp();
    SkyReadAhead::wait();
}

void endWindowRun(AppDelegate* delegate) {
    endStartUp();
    // A slide or fade still running ends now, while the views its completion refers to exist.
    ui::Animation::finishAll();
    delete delegate;
    // The sky composition goes once the first view's read-ahead has ended.
    tearDownSkyComposition();
    FixedObjectDatabase::setDamageReporter({});
    // A screen going away hands its view to deleteLater (the view may be inside one of its own events);
    // with the event loop over, nothing would deliver those deletions: a page never put in the window (the
    // settings, when no menu was opened) would outlive the application. They are delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int holdDocumentsFolder() {
    const std::filesystem::path folder = documentsDirectory();
    std::string why;
    switch (InstanceLock::acquire(folder, &why)) {
    case InstanceLock::Outcome::acquired: {
        // What writes of a run that was killed or crashed left beside the stores (a large stored feed copy
        // takes seconds to write), however fresh: with the folder held no other run writes there, and
        // this one has written nothing yet. Only the temporaries of the program's own files: the folder
        // may hold the user's. (Never before the folder is held: a run refused may not touch another's.)
        for (const auto& path : removeInterruptedDocumentsWrites(folder))
            ORV_LOG_INFO("Removed what an interrupted write left: " + path.string());
        return 0;
    }
    case InstanceLock::Outcome::heldElsewhere:
        std::cerr << "orvella: " << InstanceLock::kAlreadyRunningMessage << " (" << folder.string() << ")\n";
        return kAlreadyRunningStatus;
    case InstanceLock::Outcome::unavailable:
        break;
    }
    std::cerr << "orvella: cannot lock " << (folder / InstanceLock::kFileName).string() << ": neither " << why
              << "; not starting, so that two runs never share the folder\n";
    return kCannotLockStatus;
}

void installBaseServices() {
    setMainQueue(std::make_shared<ui::QtMainQueue>());
    if (!LocalNotificationCenter::current()) {
        LocalNotificationCenter::setCurrent(
            std::make_shared<StoredNotificationCenter>(mainQueue(), [](const NotificationRequest& request) {
                ORV_LOG_INFO("Notification: " + request.content.title);
            }));
    }
    ObjectDetailsViewController::registerWithObjectModel();
    // The memory warnings of the desktop (where a service tells of them) and of the kernel (its memory
    // pressure) reach the caches as the application's memory warning.
    std::vector<std::unique_ptr<MemoryWarningSource>> memoryWarnings;
    memoryWarnings.push_back(std::make_unique<GioMemoryMonitor>());
    memoryWarnings.push_back(PressureStallTrigger::memory());
    listenForMemoryWarnings(std::move(memoryWarnings));
}

void finishRun() {
    stopListeningForMemoryWarnings();
    // The notification centre writes what waits for a later turn of the event loop now, while everything
    // its write uses is there, and goes; static destruction would be too late for it.
    if (auto stored = std::dynamic_pointer_cast<StoredNotificationCenter>(LocalNotificationCenter::current()))
        stored->flush();
    LocalNotificationCenter::setCurrent(nullptr);
}

std::string launchVersion() {
    return "Orvella " ORVELLA_VERSION "\n";
}

const std::vector<LaunchOption>& launchOptionTable() {
    static const std::vector<LaunchOption> table = {
        {"--snapshot", "", "FILE", "sky.png",
         "write a PNG of the sky to FILE and end (no display: Pictures/orvella-sky.png)"},
        {"--size", "", "WIDTHxHEIGHT", "640x480",
         "size of the window or the snapshot in pixels, each side 64 to 16384"},
        {"--quit-after-first-frame", "", "", "", "end once the sky's first frame is drawn"},
        {"--ui-check", "", "", "", "draw the first frame, open each menu and the time panel, then quit"},
        {"--run-for", "", "SECONDS", "2.5", "quit after running this many seconds"},
        {"--measure-frames", "", "N", "10", "redraw continuously and print the mean time of N frames"},
        {"--frame-log", "", "", "",
         "print a line for each paint of the sky; stops the sky's clock at the launch moment"},
        {"--verbose", "", "", "", "log everything on standard error, not only warnings and errors"},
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
           "  SCREENSHOTS               when set, start from empty settings (yours are kept as they are)\n"
           "  HIDE_UI                   when set, hide the interface over the sky\n"
           "  ORVELLA_VERBOSE           when set (and not 0), the same as --verbose\n"
           "\n"
           "Exit status: 0 on success, 1 when the sky cannot be drawn or written or there is no usable\n"
           "folder for the settings, 2 for a wrong argument,\n"
           "3 when the built-in data (the star or deep-sky catalogue, its folder) is missing or damaged,\n"
           "4 when Orvella is already running with the same folder.\n";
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
            if (!v || !parseNumber(*v, o.runSeconds) || !(o.runSeconds > 0))
                return fail("--run-for expects a positive number of seconds, got " + got(v));
        } else if (name == "--measure-frames") {
            auto v = value();
            double n = 0;
            if (!v || !parseNumber(*v, n) || n < 1 || n != std::floor(n))
                return fail("--measure-frames expects a positive whole number, got " + got(v));
            o.measureFrames = int(n);
        } else if (name == "--quit-after-first-frame" || name == "--ui-check" || name == "--frame-log" ||
                   name == "--help" || name == "-h" || name == "--version" || name == "--verbose") {
            bool& target = name == "--quit-after-first-frame" ? o.quitAfterFirstFrame
                           : name == "--ui-check"             ? o.uiCheck
                           : name == "--frame-log"            ? o.frameLog
                           : name == "--version"              ? o.version
                           : name == "--verbose"              ? o.verbose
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
    // Everything the run keeps lives in the home folder: without one there is nothing to start with.
    if (std::string why; !settleHomeFolder(why)) {
        std::cerr << "orvella: " << why << "\n";
        return 1;
    }
    // A desktop program's terminal shows its warnings and errors; the rest on request.
    const char* verbose = std::getenv("ORVELLA_VERBOSE");
    Logger::shared().level =
        Logger::levelForRun(options->verbose || (verbose && *verbose && std::string(verbose) != "0"));
    const bool offscreen = options->snapshotPath.has_value() || !hasDisplay();
    if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!offscreen) followDisplayResolution();
    QApplication app(argc, argv);
    // At every return from here, what still waits on the main queue goes while the application exists (a
    // task may hold a widget); the queue itself lives until static destruction, after the application.
    struct MainQueueEmptied {
        ~MainQueueEmptied() { emptyMainQueue(); }
    } mainQueueEmptied;
    QApplication::setApplicationName("Orvella");
    // A broken installation is told before anything is read or written.
    if (auto problem = problemWithBuiltInData()) {
        showBuiltInDataProblem(*problem, /*window=*/!offscreen);
        return kBuiltInDataStatus;
    }
    // Both runs read the crash flag and rewrite the stores: one at a time per documents folder.
    if (const int refused = holdDocumentsFolder()) {
        if (refused == kAlreadyRunningStatus && !offscreen && askRunningWindowToRaise(documentsDirectory()))
            std::cerr << "orvella: its window was brought forward\n";
        return refused;
    }
    // (The default picture goes where the user finds it, never into a copy of the settings.)
    if (offscreen && !options->snapshotPath) options->snapshotPath = defaultSnapshotPath().string();
    // Made while the real home is held, so nothing writes the copied files meanwhile; the copy is held
    // too, as the home of any run is.
    if (runsOnACopyOfTheSettings(*options)) {
        std::string why;
        if (!HomeCopy::make(documentsDirectory(), why)) {
            std::cerr << "orvella: the settings could not be copied for this run (" << why
                      << "); not starting, so that they stay as they are\n";
            return 1;
        }
        ORV_LOG_INFO("This run uses a copy of the settings in " + documentsDirectory().string() +
                     "; they are removed at its end");
        if (const int refused = holdDocumentsFolder()) return refused;
    }
    installBaseServices();
    const int status = offscreen ? runSnapshot(*options) : runWindow(*options);
    TerminationSignals::uninstall();
    finishRun();
    return status;
}

} // namespace orvella
