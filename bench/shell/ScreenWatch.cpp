// Watches the X screen from outside while it launches a program, and reports what a person in front of
// the screen would have seen and when: the window on screen, the first sky through the loading screen,
// the loading screen gone, the screen's last change (from then on pixel-stable), with the program's CPU
// and peak memory. Nothing here asks the program anything: the times are those of the X server's damage
// reports on the screen (each change is read back at once), the CPU and memory the kernel's.
//
// Usage: screen_watch --report FILE [--seconds N] -- PROGRAM [ARGUMENT...]
//   --seconds N     end the program (SIGTERM) N seconds after the launch (default 8)
// The report holds "name value" lines, times in seconds since the launch (just before the fork).
// The screen is expected to start as a uniform root window (Xvfb -wr) that the program's window covers
// whole, over a loading screen whose background is black with its texts in the middle.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The process's user and system time over all of its threads, from the kernel (clock ticks).
std::optional<double> processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 (utime, stime), counted from the state (field 3) after the command's name.
    for (int i = 3; i <= 15 && (fields >> field); ++i)
        if (i >= 14) ticks += std::strtod(field.c_str(), nullptr);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Capture {
    double t = 0;
    std::uint64_t hash = 0;
    double outerLit = 0;               // share of the top and bottom quarters not black
    std::vector<std::uint32_t> masked; // the loading texts' pixels, once they are known
};

class ScreenReader {
public:
    explicit ScreenReader(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        root = RootWindow(display, screen);
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
        image_ =
            XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                            ZPixmap, nullptr, &shm_, unsigned(width), unsigned(height));
        if (!image_ || image_->bits_per_pixel != 32) {
            std::fprintf(stderr, "screen_watch: needs a 24- or 32-bit screen with MIT-SHM\n");
            std::exit(2);
        }
        shm_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display, &shm_);
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~ScreenReader() {
        XShmDetach(display_, &shm_);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
    }
    void read() { XShmGetImage(display_, root, image_, 0, 0, AllPlanes); }
    std::uint32_t pixel(int x, int y) const {
        return reinterpret_cast<const std::uint32_t*>(image_->data +
                                                      std::size_t(y) * image_->bytes_per_line)[x] &
               0xffffffu;
    }
    std::uint64_t hash() const {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint64_t*>(image_->data +
                                                                     std::size_t(y) * image_->bytes_per_line);
            for (int x = 0; x < width / 2; ++x)
                h = (h ^ (row[x] & 0x00ffffff00ffffffull)) * 1099511628211ull;
        }
        return h;
    }
    double outerLit() const {
        std::size_t lit = 0, all = 0;
        for (int y = 0; y < height; y += 2) {
            if (y >= height / 4 && y < height - height / 4) continue;
            for (int x = 0; x < width; x += 2, ++all)
                lit += pixel(x, y) != 0;
        }
        return all ? double(lit) / double(all) : 0;
    }

    Window root = 0;
    int width = 0, height = 0;

private:
    Display* display_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
};

int brightest(std::uint32_t p) {
    return std::max({int(p & 0xff), int((p >> 8) & 0xff), int((p >> 16) & 0xff)});
}

// Any channel of a more than "by" above the same channel of b.
bool brighter(std::uint32_t a, std::uint32_t b, int by) {
    for (int shift = 0; shift < 24; shift += 8)
        if (int((a >> shift) & 0xff) - int((b >> shift) & 0xff) > by) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string reportPath;
    double seconds = 8;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) break;
        if (a == "--report")
            reportPath = argv[++i];
        else if (a == "--seconds")
            seconds = std::atof(argv[++i]);
        else
            break;
    }
    if (i >= argc || reportPath.empty()) {
        std::fprintf(stderr, "Usage: screen_watch --report FILE [--seconds N] -- PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XShmQueryExtension(display)) {
        std::fprintf(stderr, "screen_watch: needs an X display with the DAMAGE and MIT-SHM extensions\n");
        return 2;
    }
    // A window may be gone before its damage is asked for (short-lived windows): such errors say nothing.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ScreenReader screen(display);
    // Damage of the root window does not include its children's drawing: each window mapped on it is
    // watched too.
    XSelectInput(display, screen.root, SubstructureNotifyMask);
    XDamageCreate(display, screen.root, XDamageReportNonEmpty);
    screen.read();
    const std::uint64_t bare = screen.hash();

    const double launch = monotonicSeconds();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        std::perror("screen_watch: exec");
        _exit(127);
    }

    std::vector<Capture> captures;
    std::vector<std::pair<double, double>> cpu; // (time, CPU seconds)
    std::vector<std::uint32_t> loadingShot; // the middle of the last capture still showing the loading screen
    std::vector<std::size_t> mask;          // the loading texts' pixels in it (indices into the screen)
    const int left = screen.width / 4, right = screen.width - screen.width / 4;
    const int top = screen.height / 4, bottom = screen.height - screen.height / 4;
    bool ended = false, stopped = false;
    int status = 0;
    rusage usage{};
    double lastCpu = -1, endTime = -1;
    std::optional<double> endCpu;
    while (!ended) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display)) poll(&fd, 1, 10);
        const double now = monotonicSeconds() - launch;
        if (now - lastCpu >= 0.05 && !stopped) {
            if (auto c = processCpuSeconds(child)) cpu.emplace_back(now, *c);
            lastCpu = now;
        }
        if (!stopped && now >= seconds) {
            endTime = now;
            endCpu = processCpuSeconds(child);
            kill(child, SIGTERM);
            stopped = true;
        }
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            ended = true;
            if (endTime < 0) {
                endTime = now;
                endCpu = cpu.empty() ? std::nullopt : std::optional<double>(cpu.back().second);
            }
        }
        bool damaged = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == MapNotify) {
                damaged = true;
            } else if (event.type == damageEvent + XDamageNotify) {
                XDamageSubtract(display, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None, None);
                damaged = true;
            }
        }
        if (!damaged || stopped) continue;
        screen.read();
        Capture c;
        c.t = now;
        c.hash = screen.hash();
        if (!captures.empty() && captures.back().hash == c.hash) continue;
        if (c.hash == bare) continue; // the window not drawn (yet, or any more)
        c.outerLit = screen.outerLit();
        const bool loading = c.outerLit < 0.002;
        if (loading && mask.empty()) {
            loadingShot.clear();
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    loadingShot.push_back(screen.pixel(x, y));
        } else if (!loading) {
            if (mask.empty() && !loadingShot.empty()) {
                std::size_t k = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x, ++k)
                        if (brightest(loadingShot[k]) >= 64)
                            mask.push_back(std::size_t(y) * screen.width + x);
            }
            for (std::size_t p : mask)
                c.masked.push_back(screen.pixel(int(p % screen.width), int(p / screen.width)));
        }
        captures.push_back(std::move(c));
    }

    std::ofstream report(reportPath);
    report.setf(std::ios::fixed);
    report.precision(3);
    auto seen = [&](const char* name, double t) {
        if (t >= 0)
            report << name << " " << t << "\n";
        else
            report << name << " never\n";
    };
    report << "launch-monotonic " << launch << "\n";
    report << "exit-status " << (WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) << "\n";
    report << "peak-rss-kib " << usage.ru_maxrss << "\n";
    report << "screen-changes " << captures.size() << "\n";
    double window = -1, firstSky = -1, visibleSky = -1, complete = -1;
    if (!captures.empty()) {
        window = captures.front().t;
        complete = captures.back().t;
        std::size_t first = captures.size();
        for (std::size_t k = 0; k < captures.size(); ++k)
            if (captures[k].outerLit >= 0.002) {
                first = k;
                break;
            }
        if (first < captures.size()) {
            firstSky = captures[first].t;
            // The loading screen is gone once no pixel of its texts is lighter than the finished sky
            // there: only pixels where the finished sky is dark are asked (a star or a label drawn
            // later at a text's place would say nothing about the loading screen).
            const Capture& last = captures.back();
            std::vector<std::size_t> asked;
            for (std::size_t k = 0; k < last.masked.size(); ++k)
                if (brightest(last.masked[k]) < 40) asked.push_back(k);
            report << "loading-text-pixels " << mask.size() << " asked " << asked.size() << "\n";
            const std::size_t allowed = std::max<std::size_t>(2, asked.size() / 1000);
            for (std::size_t k = first; k < captures.size() && !asked.empty(); ++k) {
                std::size_t remaining = 0;
                for (std::size_t a : asked)
                    remaining += brighter(captures[k].masked[a], last.masked[a], 1);
                if (remaining <= allowed) {
                    visibleSky = captures[k].t;
                    break;
                }
            }
        }
    }
    seen("window", window);
    seen("first-sky", firstSky);
    seen("visible-sky", visibleSky);
    seen("complete", complete);
    seen("end", endTime);
    // The CPU from the last change of the screen to the end of the run.
    if (complete >= 0 && endCpu && endTime > complete + 0.5) {
        auto from = std::find_if(cpu.begin(), cpu.end(), [&](const auto& s) { return s.first >= complete; });
        if (from != cpu.end() && endTime > from->first + 0.5)
            report << "still-cpu " << (*endCpu - from->second) / (endTime - from->first) << " over "
                   << endTime - from->first << "\n";
    }
    if (std::getenv("SCREEN_WATCH_TRACE"))
        for (const Capture& c : captures)
            report << "capture " << c.t << " lit " << c.outerLit << "\n";
    return 0;
}
