/*
 * Builds the sky view controller and ties it to the application shell. makeSkyView makes the
 * shared controller and its screen, then fills the controller's host callbacks and the main
 * screen's shared Sky hooks; the callbacks that need the main screen reach it through the weak
 * gMainScreen, which makeComposedMainScreen sets. installSkyComposition hands makeSkyView (and, on
 * screen, readAheadFirstView) to the set-up worker's services and installs the picture renderer,
 * and tearDownSkyComposition clears all of it again. The Composition singleton holds the
 * controller, the sky screen and the two button adapters for the run, and renderSkySnapshot draws
 * one frame of the same controller into an off-screen target.
 */
#include "shell/SkyComposition.h"

#include <optional>
#include <utility>

#include <QPointer>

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
#include "shell/RunChecks.h"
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
    // Selection and the on state are the same thing for these buttons.
    void setSelected(bool selected) override { setOn(selected); }
    void setOn(bool on) override {
        if (button_) button_->setIsOn(on);
    }
    void applyStyle() override {
        if (button_) button_->applyStyle();
    }

private:
    // A QPointer reads null once the button widget is destroyed, so calls after that do nothing.
    QPointer<MainScreenButton> button_;
};

// The sky view controller's time, for the time panel and the info bar.
class ControllerClock : public SkyClock {
public:
    // Each call forwards to the controller; holding the shared_ptr keeps the controller alive as
    // long as the clock.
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
        // A function-local static: one hook shared by every SkyScreen, set by
        // setSkyViewMadeObserver and cleared at teardown.
        static std::function<void(SkyView&)> hook;
        return hook;
    }

protected:
    void loadView() override {
        // The view is made only when first asked for; skyView is a QPointer, so the other users
        // see null once that widget is destroyed.
        skyView = new SkyView(controller);
        setView(skyView);
        // Runs after setView, so the hook sees the installed view before any frame is drawn.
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
    // Never deleted, so it stays valid during static destruction; tearDownSkyComposition empties
    // its members instead.
    static Composition* c = new Composition(); // lives for the whole run
    return *c;
}

// Weak, so the composition never keeps the main screen alive; every callback locks it and falls
// back or does nothing when it is gone.
std::weak_ptr<MainScreenViewController> gMainScreen;

void makeSkyView() {
    // The shared motion provider and location manager are replaced only when the Qt ones are
    // available; otherwise whatever was shared stays.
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
        // With no main screen there is nobody to ask, so tracking is disabled at once.
        if (!main) {
            disable();
            return;
        }
        auto alert = std::make_shared<ui::AlertController>(
            localizedString("Compass"),
            localizedString("Are you sure you'd like to disable compass tracking?"));
        // Cancel has no handler: choosing it only dismisses the alert.
        alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::cancel));
        alert->addAction(ui::AlertAction(localizedString("Disable tracking"),
                                         ui::AlertAction::Style::destructive,
                                         [disable](const ui::AlertAction&) { disable(); }));
        alert->addAction(ui::AlertAction(localizedString("Don't ask again"),
                                         ui::AlertAction::Style::destructive,
                                         [dontAskAgain](const ui::AlertAction&) { dontAskAgain(); }));
        main->present(alert, true);
    };
    // Id 1104 plays "select"; any other id plays "deselect".
    controller->host.playSystemSound = [](int id) { playSound(id == 1104 ? "select" : "deselect"); };
    controller->host.requestRating = [] {
        // The callback returns true when it put the question up and false when there is no main
        // screen; the answer comes later through the chosen action.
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
        // Messages are dropped while the sky view does not exist.
        if (c.screen && c.screen->skyView) Announce::showMessage(message, c.screen->skyView);
    };

    // The main screen reaches the sky only through these hooks; each captures the controller's
    // shared_ptr, keeping it alive until teardown resets sharedSky.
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
        // An empty observer removes the info-bar hook; otherwise the hook ignores all its
        // arguments and just calls the observer whenever the controller calls it.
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
        // Replacing the adapters frees the previous ones, so the controller's raw pointers are set
        // again right after.
        c.nowButton = std::make_unique<ButtonAdapter>(now);
        c.compassButton = std::make_unique<ButtonAdapter>(compass);
        controller->nowButton = c.nowButton.get();
        controller->compassToggleButton = c.compassButton.get();
        // The summary box hooks are set only when the sky view already exists; if the buttons
        // attach earlier, they stay unset.
        if (c.screen && c.screen->skyView) {
            auto card = c.screen->skyView->summaryBox();
            card->host.openObjectDetails = [](const CelestialObjectPtr& object) {
                if (auto main = gMainScreen.lock()) main->openObjectDetails(object);
            };
            card->host.applicationIsActive = [] {
                auto* delegate = AppDelegate::shared();
                // With no application delegate the application counts as active.
                return !delegate || delegate->isActive();
            };
        }
        // The coordinates panel takes the hidden state that the sky's settings hold.
        controller->host.coordinatesViewHiddenChanged = [](bool hidden) {
            if (auto main = gMainScreen.lock()) main->setCoordinatesViewHidden(hidden);
        };
        // Runs last so that the buttons and host hooks above are in place when the controller
        // loads.
        controller->viewDidLoad();
    };
}

// Pictures of single objects draw with the sky view's context current.
void wrapPictureRendererInContext() {
    installPictureRenderer();
    auto inner = ObjectScreens::pictureRenderer();
    // Wraps the renderer installPictureRenderer just installed; with no sky view or no default GPU
    // device the request yields null.
    ObjectScreens::setPictureRenderer([inner](const RenderRequest& request) -> PicturePtr {
        Composition& c = composition();
        SkyView* view = c.screen ? c.screen->skyView.data() : nullptr;
        if (!view || !gpu::Device::systemDefault()) return nullptr;
        view->makeCurrent();
        PicturePtr picture = inner(request);
        // The context is released only after the inner renderer returns, so the whole picture
        // draws with it current.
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
        // A null screen picks the default monitor's scale; bounds are in points, e.g. 2000×1000
        // pixels at scale 2 give 1000×500.
        contentScaleFactor = skyViewScaleForScreen(nullptr);
        boundsSize = Vec2d(width / contentScaleFactor, height / contentScaleFactor);
    }
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override {
        return target.passDescriptor(clearColor);
    }
    gpu::RenderTarget target;
};

// The sky view's first view, worked out before the view exists: the controller's camera and limiting
// magnitudes for a view filling the window, handed to the read-ahead.
void readAheadFirstView() {
    auto controller = composition().controller;
    const AppDelegate* delegate = AppDelegate::shared();
    // Nothing to read ahead without a controller, delegate and window, or once a real view is
    // attached to the controller.
    if (!controller || !delegate || !delegate->window() || controller->metalView) return;
    const QWidget& window = *delegate->window();
    // A stack-local view whose only job is to carry the size and scale the real view will have.
    struct Probe : MetalView {};
    Probe probe;
    probe.contentScaleFactor = skyViewScaleForScreen(window.screen());
    // Widget units to points, e.g. devicePixelRatio 2 at scale 2 gives 1, so an 800×600 window
    // gives 800×600 points; at scale 1 it gives 1600×1200.
    const double pointsPerWidgetUnit = window.devicePixelRatioF() / probe.contentScaleFactor;
    probe.boundsSize = Vec2d(window.width() * pointsPerWidgetUnit, window.height() * pointsPerWidgetUnit);
    // The view's settings as it will load them (loading them is idempotent).
    controller->loadSettings();
    // The probe is attached only for update and drawingCamera, and detached before it goes out of
    // scope so the controller keeps no pointer to it.
    controller->metalView = &probe;
    controller->update();
    const Camera camera = controller->drawingCamera();
    controller->metalView = nullptr;
    SkyReadAhead::start(camera, controller->starLimitingMagnitude, controller->deepSkyLimitingMagnitude);
}

} // namespace

// Marks the launch time first. Off-screen runs get the plain picture renderer and no read-ahead;
// on-screen runs get the renderer wrapped in the sky view's context.
void installSkyComposition(bool offscreen) {
    markLaunchTime();
    SetupWorker::shared().services.makeSkyView = [] { makeSkyView(); };
    if (!offscreen) SetupWorker::shared().services.readAheadFirstView = [] { readAheadFirstView(); };
    if (offscreen) {
        installPictureRenderer();
    } else {
        wrapPictureRendererInContext();
    }
}

void tearDownSkyComposition() {
    // A run quit before its first frame may still be reading that frame's catalogue pages ahead: the
    // reading ends before the catalogues and the pictures it fills can go.
    SkyReadAhead::wait();
    // The main screen and the Sky hooks go first; the hooks hold the controller's shared_ptr. The
    // controller itself stays in the composition.
    MainScreenViewController::resetShared();
    MainScreenViewController::sharedSky() = {};
    Composition& c = composition();
    if (c.controller) {
        // The controller's raw pointers to the adapters are cleared before the adapters are freed
        // below.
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

// Returns nothing without a controller or a default GPU device; drawnJulianDate is optional and
// gets the date of the drawn frame.
std::optional<gpu::Image> renderSkySnapshot(int width, int height, double* drawnJulianDate) {
    auto controller = composition().controller;
    if (!controller || !gpu::Device::systemDefault()) return std::nullopt;
    // Every star the frame wants, without the interactive loading budget.
    screenshotMode = true;
    OffscreenView view(width, height);
    setMainScreenScale(view.contentScaleFactor);
    controller->metalView = &view;
    // The renderer is set up only once, so later snapshots reuse it.
    if (!controller->renderer)
        controller->setupMetal(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    controller->viewDidLoad();
    controller->startAnimation();
    controller->drawInMTKView(view);
    // The date is read after the draw and before the pixels are read from the target.
    if (drawnJulianDate) *drawnJulianDate = controller->julianDate();
    std::optional<gpu::Image> image = view.target.readPixels();
    controller->stopAnimation();
    // Detached before the stack-local view goes out of scope.
    controller->metalView = nullptr;
    return image;
}

std::shared_ptr<ui::ViewController> makeComposedMainScreen() {
    auto main = MainScreenViewController::shared();
    // Until this call, the hooks that lock gMainScreen find no main screen.
    gMainScreen = main;
    return std::static_pointer_cast<ui::ViewController>(main);
}

std::shared_ptr<MainScreenViewController> composedMainScreen() { return gMainScreen.lock(); }

// Null before the sky screen has made its view, and after teardown.
SkyView* composedSkyView() {
    Composition& c = composition();
    return c.screen ? c.screen->skyView.data() : nullptr;
}

std::shared_ptr<SkyViewController> composedSkyController() { return composition().controller; }

// Replaces any earlier observer; only views made after this call report to it.
void setSkyViewMadeObserver(std::function<void(SkyView&)> observer) { SkyScreen::viewMade() = std::move(observer); }

} // namespace orvella
