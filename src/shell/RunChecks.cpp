#include "shell/RunChecks.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <unistd.h>

#include "app/SkyView.h"
#include "app/SkyViewController.h"
#include "foundation/ProcessTime.h"
#include "foundation/Time.h"
#include "render/Renderer.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/MainScreenViewController.h"
#include "shell/SkyComposition.h"
#include "shell/TimeControlViewController.h"

namespace orvella {

namespace {

// The process's start on the boot-time clock, in seconds (from /proc: the loader and Qt's own start count
// too); the first call's time when that cannot be read.
double launchTime() {
    static const double start = [] {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        const double fallback = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        std::ifstream in("/proc/self/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name may hold spaces: count fields after its closing parenthesis. The start time
        // is field 22, in clock ticks since boot.
        std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 1)));
        std::string field;
        for (int i = 3; i <= 22 && (fields >> field); ++i) {
            if (i < 22) continue;
            const long ticks = sysconf(_SC_CLK_TCK);
            try {
                if (ticks > 0) return double(std::stoull(field)) / double(ticks);
            } catch (const std::exception&) {
            }
        }
        return fallback;
    }();
    return start;
}

double secondsSinceLaunch() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - launchTime();
}

// The number of distinct colours in a grab (a drawn sky has many; an empty view one or two).
std::size_t distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 3)
        for (int x = 0; x < rgb.width(); x += 3) {
            colours.insert(rgb.pixel(x, y));
            if (colours.size() > 1000) return colours.size();
        }
    return colours.size();
}

void failCheck(const std::string& why) {
    std::cout << "UI check FAILED: " << why << std::endl;
    QCoreApplication::exit(1);
}

// The walk of --ui-check: each menu, the time panel, then quit.
void walkThroughScreens() {
    auto main = composedMainScreen();
    SkyView* view = composedSkyView();
    if (!main || !view) return failCheck("no main screen");
    const QImage grab = view->grabFramebuffer();
    const std::size_t colours = distinctColours(grab);
    if (colours < 16) return failCheck("the sky is not drawn (" + std::to_string(colours) + " colours)");
    std::cout << "UI check: sky drawn (" << colours << "+ colours in " << grab.width() << "x" << grab.height()
              << ")" << std::endl;

    struct Step {
        int delayMs;
        std::function<bool()> act;
    };
    auto steps = std::make_shared<std::vector<Step>>();
    for (int tag : {2, 3, 1}) {
        // After the previous slide has ended (taps during a slide are dropped).
        steps->push_back({500, [tag] {
                              composedMainScreen()->tabButtonTappedWithSender(tag);
                              return true;
                          }});
        steps->push_back({600, [tag] {
                              auto m = composedMainScreen();
                              if (int(m->displayedMenu) != tag || !m->displayedMenuView ||
                                  !m->displayedMenuView->isVisible()) {
                                  failCheck("menu " + std::to_string(tag) + " not shown");
                                  return false;
                              }
                              std::cout << "UI check: menu " << tag << " shown" << std::endl;
                              m->tabButtonTappedWithSender(tag);
                              return true;
                          }});
    }
    steps->push_back({600, [] {
                          auto m = composedMainScreen();
                          if (m->displayedMenu != MainScreenViewController::Menu::none) {
                              failCheck("the last menu did not close");
                              return false;
                          }
                          m->timeButtonTapped();
                          return true;
                      }});
    steps->push_back({400, [] {
                          auto m = composedMainScreen();
                          if (!m->timeControl() || !m->timeControl()->view()->isVisible()) {
                              failCheck("time panel not shown");
                              return false;
                          }
                          std::cout << "UI check: time panel shown" << std::endl;
                          m->timeControl()->close();
                          return true;
                      }});
    // Quitting while a menu slides in: the slide's completion must not outlive the application. The quit
    // comes in the same turn of the event loop as the tap, while the slide the tap started runs.
    steps->push_back({300, [] {
                          auto m = composedMainScreen();
                          m->tabButtonTappedWithSender(2);
                          if (!m->animating) {
                              failCheck("the menu was not sliding when the quit came");
                              return false;
                          }
                          std::cout << "UI check: done (quit during a menu's slide)" << std::endl;
                          QCoreApplication::quit();
                          return true;
                      }});
    auto run = std::make_shared<std::function<void(std::size_t)>>();
    // The pending timer keeps the walk alive; the walk only refers to itself weakly, so it ends freed.
    std::weak_ptr<std::function<void(std::size_t)>> walk = run;
    *run = [steps, walk](std::size_t i) {
        if (i >= steps->size()) return;
        QTimer::singleShot((*steps)[i].delayMs, qApp, [steps, run = walk.lock(), i] {
            if ((*steps)[i].act()) (*run)(i + 1);
        });
    };
    (*run)(0);
}

// One line per paint of the sky (each window frame that shows it) from the sky view's making on: the
// time since launch, the sky frame shown, what a new frame drew (the renderer's report), and what covers
// it. A window frame with no sky frame and nothing over it is black.
void logFrames(SkyView& view) {
    // The sky's clock stands at the launch moment, so a still sky draws the same frame again and its
    // counts can be compared from frame to frame.
    auto controller = composedSkyController();
    if (controller) controller->nowJulianDate = [date = julianDateNow()] { return date; };
    QPointer<SkyView> self(&view);
    QObject::connect(&view, &SkyView::painted, &view, [self](bool newFrame) {
        if (!self) return;
        const AppDelegate* delegate = AppDelegate::shared();
        const double cover = delegate ? delegate->loadingScreenOpacity() : 0.0;
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(3);
        line << "Frame log " << secondsSinceLaunch() << " s: ";
        if (!self->hasFrame()) {
            line << (cover >= 1 ? "no sky frame yet" : "no sky frame: black");
        } else {
            line << "sky frame " << self->frameCount();
            auto c = composedSkyController();
            if (newFrame && c && c->renderer) {
                const Renderer::FrameReport& r = c->renderer->lastFrame();
                line << " (new: " << r.stars << " stars, " << r.labels << " labels, " << r.art << " art, "
                     << (r.pending ? "pending" : "whole") << ")";
            }
        }
        if (cover > 0) {
            line.precision(2);
            line << " under the loading screen at " << cover;
        }
        std::cout << line.str() << std::endl;
    });
}

} // namespace

void markLaunchTime() {
    launchTime();
}

void installRunChecks(const LaunchOptions& options, AppDelegate& delegate) {
    delegate.makeMainScreen = [] { return makeComposedMainScreen(); };
    setSkyViewMadeObserver([options](SkyView& view) {
        if (options.frameLog) logFrames(view);
        // The frame's own cost: each frame is drawn as soon as the last one is shown.
        if (options.measureFrames > 0) view.setFullRateInterval(0);
    });
    const bool watchFrames =
        options.quitAfterFirstFrame || options.uiCheck || options.measureFrames > 0 || options.runSeconds > 0;
    if (!watchFrames) return;
    // The start of the still-sky CPU measurement of a timed run (its CPU seconds and clock), once set.
    using CpuMark = std::pair<double, std::chrono::steady_clock::time_point>;
    auto stillSince = std::make_shared<std::optional<CpuMark>>();
    if (options.runSeconds > 0) {
        // A timed run counts from the launch, so it also ends when no sky frame comes (the first-run
        // pages cover the sky until they are answered).
        const double left = std::max(0.0, options.runSeconds - secondsSinceLaunch());
        QTimer::singleShot(int(std::lround(left * 1000)), qApp, [stillSince] {
            if (*stillSince) {
                const auto [cpu0, t0] = **stillSince;
                const double wall =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::cout << "CPU while still: " << (processCpuSeconds() - cpu0) / wall << " of a core over "
                          << wall << " s" << std::endl;
            }
            QCoreApplication::quit();
        });
    }
    auto* poll = new QTimer(qApp);
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, options, stillSince] {
        SkyView* view = composedSkyView();
        if (!view || view->frameCount() < 1) return;
        poll->stop();
        poll->deleteLater();
        std::cout << "First frame after " << secondsSinceLaunch() << " s (" << view->width() << "x"
                  << view->height() << ", scale " << view->devicePixelRatioF() << ")" << std::endl;
        if (options.quitAfterFirstFrame) {
            QCoreApplication::quit();
            return;
        }
        if (options.uiCheck) {
            // Let the fade-in end first.
            QTimer::singleShot(800, qApp, [] { walkThroughScreens(); });
            return;
        }
        if (options.measureFrames > 0) {
            // Sky time faster than the clock keeps the view at its full rate.
            composedSkyController()->setDeltaTimePerSecond(1.0 / 24);
            const int n = options.measureFrames;
            // Steady state: from 5 s after the first frame, when the start-up announcement (shown for 3 s
            // with its fades) and the first-run prompts have gone; their fades repaint the whole window.
            // No frame timer paces the frames (see viewMade above): the time is the frame's cost, from
            // one frame drawn, read back and shown to the next, and the CPU is the process's, over all
            // of its threads (the software rasteriser's included).
            QTimer::singleShot(5000, qApp, [view, n] {
                const long long start = view->frameCount();
                const auto t0 = std::chrono::steady_clock::now();
                const double cpu0 = processCpuSeconds();
                auto* counter = new QTimer(qApp);
                counter->setInterval(1);
                QObject::connect(counter, &QTimer::timeout, qApp, [=] {
                    if (view->frameCount() - start < n) return;
                    counter->stop();
                    const double wall =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                    const long long frames = view->frameCount() - start;
                    std::cout << "Frame time: " << 1000 * wall / double(frames) << " ms mean over " << frames
                              << " frames drawn back to back (no frame timer); CPU "
                              << 1000 * (processCpuSeconds() - cpu0) / double(frames)
                              << " ms per frame over all threads" << std::endl;
                    QCoreApplication::quit();
                });
                counter->start();
            });
            return;
        }
        if (options.runSeconds > 0) {
            // CPU while still: from 3 s after the first frame (the fade and the first star loads done) to
            // the end of the run.
            const double settle = std::min(3.0, options.runSeconds / 2);
            QTimer::singleShot(int(settle * 1000), qApp, [stillSince] {
                *stillSince = CpuMark{processCpuSeconds(), std::chrono::steady_clock::now()};
            });
        }
    });
    poll->start();
}

} // namespace orvella
