#include "shell/SkyComposition.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <set>
#include <utility>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

#include "app/QtLocationManager.h"
#include "app/QtMotionProvider.h"
#include "app/SkyView.h"
#include "app/SkyViewController.h"
#include "app/SkyViewScale.h"
#include "app/SummaryBoxViewController.h"
#include "app/services/SoundPlayer.h"
#include "app/services/StoreRating.h"
#include "astro/Location.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "gpu/Device.h"
#include "gpu/RenderTarget.h"
#include "platform/ApplicationNotifications.h"
#include "platform/LocationManager.h"
#include "platform/MotionProvider.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "render/MetalTextures.h"
#include "render/Renderer.h"
#include "render/SkyReadAhead.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "sky/ObjectScreens.h"
#include "ui/AnnounceView.h"
#include "ui/Button.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Window.h"

namespace orvella {

namespace {

// The main screen's round buttons as the sky view drives them.
class ButtonAdapter : public SkyViewButton {
public:
    explicit ButtonAdapter(MainScreenButton* button) : button_(button) {}
    void setSelected(bool selected) override { setOn(selected); }
    void setOn(bool on) override {
        if (button_) button_->setIsOn(on);
    }
    void applyStyle() override {
        if (button_) button_->applyStyle();
    }

private:
    QPointer<MainScreenButton> button_;
};

// The sky view controller's time, for the time panel and the info bar.
class ControllerClock : public SkyClock {
public:
    explicit ControllerClock(std::shared_ptr<SkyViewController> c) : c_(std::move(c)) {}
    double julianDate() const override { return c_->julianDate(); }
    void setJulianDate(double jd) override { c_->setJulianDate(jd); }
    bool nowFlag() const override { return c_->nowFlag(); }
    void setNowFlag(bool now) override { c_->setNowFlag(now); }
    double deltaTimePerSecond() const override { return c_->deltaTimePerSecond(); }
    void setDeltaTimePerSecond(double v) override { c_->setDeltaTimePerSecond(v); }

private:
    std::shared_ptr<SkyViewController> c_;
};

// The sky as a screen of the main screen: its view is the sky view, made when the main screen loads.
class SkyScreen : public ui::ViewController {
public:
    explicit SkyScreen(std::shared_ptr<SkyViewController> c) : controller(std::move(c)) {}
    std::shared_ptr<SkyViewController> controller;
    QPointer<SkyView> skyView;

    // Told of the sky view as soon as it is made, before its first frame (the run checks).
    static std::function<void(SkyView&)>& viewMade() {
        static std::function<void(SkyView&)> hook;
        return hook;
    }

protected:
    void loadView() override {
        skyView = new SkyView(controller);
        setView(skyView);
        if (viewMade()) viewMade()(*skyView);
    }
    void viewDidAppear(bool) override { controller->viewDidAppear(); }
    void viewWillDisappear(bool) override { controller->viewWillDisappear(); }
};

// What the composition keeps for the run.
struct Composition {
    std::shared_ptr<SkyViewController> controller;
    std::shared_ptr<SkyScreen> screen;
    std::unique_ptr<ButtonAdapter> nowButton, compassButton;
};

Composition& composition() {
    static Composition* c = new Composition(); // lives for the whole run
    return *c;
}

std::weak_ptr<MainScreenViewController> gMainScreen;

void makeSkyView() {
    if (QtMotionProvider::isAvailable()) MotionProvider::setShared(std::make_shared<QtMotionProvider>());
    auto location = std::make_shared<QtLocationManager>();
    if (location->available()) LocationManager::setShared(location);
    auto controller = std::make_shared<SkyViewController>(/*main=*/true);
    SkyViewController::setShared(controller);
    Composition& c = composition();
    c.controller = controller;
    c.screen = std::make_shared<SkyScreen>(controller);

    controller->host.timeControlShown = [] {
        auto main = gMainScreen.lock();
        return main && main->timeControl() != nullptr;
    };
    controller->host.toggleTimeControl = [] {
        if (auto main = gMainScreen.lock()) main->toggleTimeControl();
    };
    controller->host.confirmCompassDisable = [](std::function<void()> disable,
                                                std::function<void()> dontAskAgain) {
        auto main = gMainScreen.lock();
        if (!main) {
            disable();
            return;
        }
        auto alert = std::make_shared<ui::AlertController>(
            localizedString("Compass"),
            localizedString("Are you sure you'd like to disable compass tracking?"));
        alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::cancel));
        alert->addAction(ui::AlertAction(localizedString("Disable tracking"),
                                         ui::AlertAction::Style::destructive,
                                         [disable](const ui::AlertAction&) { disable(); }));
        alert->addAction(ui::AlertAction(localizedString("Don't ask again"),
                                         ui::AlertAction::Style::destructive,
                                         [dontAskAgain](const ui::AlertAction&) { dontAskAgain(); }));
        main->present(alert, true);
    };
    controller->host.playSystemSound = [](int id) { playSound(id == 1104 ? "select" : "deselect"); };
    controller->host.requestRating = [] {
        StoreRating::offerReview([](std::function<void(bool)> answer) {
            auto main = gMainScreen.lock();
            if (!main) return false;
            auto alert = std::make_shared<ui::AlertController>(std::nullopt,
                                                               localizedString(StoreRating::kOfferQuestion));
            alert->addAction(ui::AlertAction(localizedString(StoreRating::kNotNowAnswer),
                                             ui::AlertAction::Style::cancel,
                                             [answer](const ui::AlertAction&) { answer(false); }));
            alert->addAction(ui::AlertAction(localizedString(StoreRating::kRateAnswer),
                                             ui::AlertAction::Style::defaultStyle,
                                             [answer](const ui::AlertAction&) { answer(true); }));
            main->present(alert, true);
            return true;
        });
    };
    controller->host.announce = [](const std::string& message) {
        Composition& c = composition();
        if (c.screen && c.screen->skyView) Announce::showMessage(message, c.screen->skyView);
    };

    MainScreenViewController::Sky& sky = MainScreenViewController::sharedSky();
    sky.controller = c.screen;
    sky.clock = std::make_shared<ControllerClock>(controller);
    sky.stopAnimation = [controller] { controller->stopAnimation(); };
    sky.startAnimation = [controller] { controller->startAnimation(); };
    sky.trackingFlag = [controller] { return controller->trackingFlag; };
    sky.toggleCompass = [controller] { controller->toggleCompass(); };
    sky.viewDirection = [controller] { return controller->camera.forward; };
    sky.framesPerSecond = [] { return SkyViewController::framesPerSecond(); };
    sky.setFrameObserver = [controller](std::function<void()> observer) {
        if (!observer) {
            controller->host.updateInfoBar = nullptr;
            return;
        }
        controller->host.updateInfoBar = [observer](const Location&, double, const Vec3d&, double) {
            observer();
        };
    };
    sky.attachButtons = [controller](MainScreenButton* now, MainScreenButton* compass) {
        Composition& c = composition();
        c.nowButton = std::make_unique<ButtonAdapter>(now);
        c.compassButton = std::make_unique<ButtonAdapter>(compass);
        controller->nowButton = c.nowButton.get();
        controller->compassToggleButton = c.compassButton.get();
        if (c.screen && c.screen->skyView) {
            auto card = c.screen->skyView->summaryBox();
            card->host.openObjectDetails = [](const CelestialObjectPtr& object) {
                if (auto main = gMainScreen.lock()) main->openObjectDetails(object);
            };
            card->host.applicationIsActive = [] {
                auto* delegate = AppDelegate::shared();
                return !delegate || delegate->isActive();
            };
        }
        // The coordinates panel takes the hidden state that the sky's settings hold.
        controller->host.coordinatesViewHiddenChanged = [](bool hidden) {
            if (auto main = gMainScreen.lock()) main->setCoordinatesViewHidden(hidden);
        };
        controller->viewDidLoad();
    };
}

// Pictures of single objects draw with the sky view's context current.
void wrapPictureRendererInContext() {
    installPictureRenderer();
    auto inner = ObjectScreens::pictureRenderer();
    ObjectScreens::setPictureRenderer([inner](const RenderRequest& request) -> PicturePtr {
        Composition& c = composition();
        SkyView* view = c.screen ? c.screen->skyView.data() : nullptr;
        if (!view || !gpu::Device::systemDefault()) return nullptr;
        view->makeCurrent();
        PicturePtr picture = inner(request);
        view->doneCurrent();
        return picture;
    });
}

// An off-screen target standing in for the sky view.
class OffscreenView : public MetalView {
public:
    // A picture has no screen: the sky is drawn at the scale of the default desktop monitor (or the
    // user's override).
    OffscreenView(int width, int height) : target(*gpu::Device::systemDefault(), width, height) {
        contentScaleFactor = skyViewScaleForScreen(nullptr);
        boundsSize = Vec2d(width / contentScaleFactor, height / contentScaleFactor);
    }
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override {
        return target.passDescriptor(clearColor);
    }
    gpu::RenderTarget target;
};

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    auto main = gMainScreen.lock();
    SkyView* view = composition().screen ? composition().screen->skyView.data() : nullptr;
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
                              gMainScreen.lock()->tabButtonTappedWithSender(tag);
                              return true;
                          }});
        steps->push_back({600, [tag] {
                              auto m = gMainScreen.lock();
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
                          auto m = gMainScreen.lock();
                          if (m->displayedMenu != MainScreenViewController::Menu::none) {
                              failCheck("the last menu did not close");
                              return false;
                          }
                          m->timeButtonTapped();
                          return true;
                      }});
    steps->push_back({400, [] {
                          auto m = gMainScreen.lock();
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
                          auto m = gMainScreen.lock();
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

// The sky view's first view, worked out before the view exists: the controller's camera and limiting
// magnitudes for a view filling the window, handed to the read-ahead.
void readAheadFirstView() {
    auto controller = composition().controller;
    const AppDelegate* delegate = AppDelegate::shared();
    if (!controller || !delegate || !delegate->window() || controller->metalView) return;
    const QWidget& window = *delegate->window();
    struct Probe : MetalView {};
    Probe probe;
    probe.contentScaleFactor = skyViewScaleForScreen(window.screen());
    const double pointsPerWidgetUnit = window.devicePixelRatioF() / probe.contentScaleFactor;
    probe.boundsSize = Vec2d(window.width() * pointsPerWidgetUnit, window.height() * pointsPerWidgetUnit);
    // The view's settings as it will load them (loading them is idempotent).
    controller->loadSettings();
    controller->metalView = &probe;
    controller->update();
    const Camera camera = controller->drawingCamera();
    controller->metalView = nullptr;
    SkyReadAhead::start(camera, controller->starLimitingMagnitude, controller->deepSkyLimitingMagnitude);
}

// One line per paint of the sky (each window frame that shows it) from the sky view's making on: the
// time since launch, the sky frame shown, what a new frame drew (the renderer's report), and what covers
// it. A window frame with no sky frame and nothing over it is black.
void logFrames(SkyView& view) {
    // The sky's clock stands at the launch moment, so a still sky draws the same frame again and its
    // counts can be compared from frame to frame.
    auto controller = composition().controller;
    if (controller) controller->nowJulianDate = [date = julianDateNow()] { return date; };
    QPointer<SkyView> self(&view);
    view.painted = [self](bool newFrame) {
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
            auto c = composition().controller;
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
    };
}

} // namespace

void installSkyComposition(bool offscreen) {
    launchTime();
    SetupWorker::shared().services.makeSkyView = [] { makeSkyView(); };
    if (!offscreen) SetupWorker::shared().services.readAheadFirstView = [] { readAheadFirstView(); };
    if (offscreen) {
        installPictureRenderer();
    } else {
        wrapPictureRendererInContext();
    }
}

void tearDownSkyComposition() {
    MainScreenViewController::resetShared();
    MainScreenViewController::sharedSky() = {};
    Composition& c = composition();
    if (c.controller) {
        c.controller->nowButton = nullptr;
        c.controller->compassToggleButton = nullptr;
        c.controller->host = {};
    }
    c.screen.reset();
    c.nowButton.reset();
    c.compassButton.reset();
    // What installSkyComposition installed goes with it: the pictures need the sky view's context.
    SetupWorker::shared().services.makeSkyView = nullptr;
    SetupWorker::shared().services.readAheadFirstView = nullptr;
    ObjectScreens::setPictureRenderer(nullptr);
    SkyScreen::viewMade() = nullptr;
}

std::optional<gpu::Image> renderSkySnapshot(int width, int height, double* drawnJulianDate) {
    auto controller = composition().controller;
    if (!controller || !gpu::Device::systemDefault()) return std::nullopt;
    // Every star the frame wants, without the interactive loading budget.
    screenshotMode = true;
    OffscreenView view(width, height);
    setMainScreenScale(view.contentScaleFactor);
    controller->metalView = &view;
    if (!controller->renderer)
        controller->setupMetal(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    controller->viewDidLoad();
    controller->startAnimation();
    controller->drawInMTKView(view);
    if (drawnJulianDate) *drawnJulianDate = controller->julianDate();
    std::optional<gpu::Image> image = view.target.readPixels();
    controller->stopAnimation();
    controller->metalView = nullptr;
    return image;
}

void installRunChecks(const LaunchOptions& options, AppDelegate& delegate) {
    delegate.makeMainScreen = [] {
        auto main = MainScreenViewController::shared();
        gMainScreen = main;
        return std::static_pointer_cast<ui::ViewController>(main);
    };
    SkyScreen::viewMade() = [options](SkyView& view) {
        if (options.frameLog) logFrames(view);
        // The frame's own cost: each frame is drawn as soon as the last one is shown.
        if (options.measureFrames > 0) view.setFullRateInterval(0);
    };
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
        SkyView* view = composition().screen ? composition().screen->skyView.data() : nullptr;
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
            composition().controller->setDeltaTimePerSecond(1.0 / 24);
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
