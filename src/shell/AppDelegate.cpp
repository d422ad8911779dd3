#include "shell/AppDelegate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "events/NotificationWorker.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/BrightnessOverlay.h"
#include "shell/LoadingViewController.h"
#include "shell/MainScreenViewController.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Window.h"

namespace orvella {

namespace {
AppDelegate* gShared = nullptr;
constexpr double kFadeSeconds = 0.5;
} // namespace

AppDelegate::AppDelegate() {
    gShared = this;
}

AppDelegate::~AppDelegate() {
    if (window_) window_->removeEventFilter(this);
    if (gShared == this) gShared = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return gShared;
}

void AppDelegate::applicationDidFinishLaunching(bool show) {
    window_ = std::make_unique<ui::Window>();
    window_->setWindowTitle(QString::fromStdString(AppInfo::appName()));
    if (initialSize.isValid()) {
        window_->resize(initialSize);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window_->resize(screen->availableSize() * 0.8);
    }
    window_->installEventFilter(this);
    // Find opens the catalogue's search once the main screen is up.
    window_->onFind = [this] {
        if (auto* main = dynamic_cast<MainScreenViewController*>(window_->rootViewController()))
            main->openCatalogSearch();
    };
    overlay_ = new BrightnessOverlay(window_.get());

    loading_ = std::make_shared<LoadingViewController>();
    if (startSetup) loading_->startSetup = startSetup;
    loading_->presentMainScreen = [this] { presentMainScreen(); };
    SetupWorker::shared().delegate = loading_;
    window_->setRootViewController(loading_);

    setBrightness(userDefaultsFloat("brightness").value_or(1.0f));
    NotificationWorker::shared().setup();
    if (show) window_->makeKeyAndVisible();
    // A normal quit always announces itself.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
}

float AppDelegate::brightness() const {
    return overlay_ ? overlay_->brightness() : 1.0f;
}

void AppDelegate::setBrightness(float brightness) {
    if (overlay_) overlay_->setBrightness(brightness);
}

void AppDelegate::applicationWillResignActive() {
    UserDefaults::standard().set("brightness", Value(double(window_ ? brightness() : 1.0f)));
}

void AppDelegate::presentMainScreen() {
    if (presenting_) return;
    presenting_ = true;
    ui::Animation::start(
        this, "fade", kFadeSeconds, 1, 0, [this](double v) { overlay_->setVisibility(v); },
        [this](bool) { fadeInMainScreen(); });
    // The main screen and its views are made while the loading screen fades out, so that the fade-in
    // starts with the sky view's first frame instead of with their making.
    QTimer::singleShot(0, this, [this] {
        if (!makeMainScreen || nextRoot_ || rootSwitches_ > 0) return;
        nextRoot_ = makeMainScreen();
        if (nextRoot_) nextRoot_->view();
    });
}

void AppDelegate::fadeInMainScreen() {
    std::shared_ptr<ui::ViewController> root = std::move(nextRoot_);
    if (!root && makeMainScreen) root = makeMainScreen();
    if (root) {
        window_->setRootViewController(root);
        ++rootSwitches_;
    }
    overlay_->setVisibility(0);
    ui::Animation::start(this, "fade", kFadeSeconds, 0, 1, [this](double v) { overlay_->setVisibility(v); });
}

void AppDelegate::setActive(bool active) {
    if (active == active_ || terminated_) return;
    active_ = active;
    if (active) {
        NotificationCenter::shared().post(orvella::applicationDidBecomeActive);
    } else {
        applicationWillResignActive();
        NotificationCenter::shared().post(orvella::applicationWillResignActive);
    }
}

void AppDelegate::applicationWillTerminate() {
    if (terminated_) return;
    setActive(false);
    terminated_ = true;
    NotificationCenter::shared().post(orvella::applicationWillTerminate);
}

void AppDelegate::updateActivity() {
    if (!window_) return;
    setActive(window_->isVisible() && !(window_->windowState() & Qt::WindowMinimized));
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (window_ && watched == window_.get()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            updateActivity();
            break;
        case QEvent::Close:
            applicationWillTerminate();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvella
