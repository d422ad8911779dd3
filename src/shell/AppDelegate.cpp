#include "shell/AppDelegate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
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
    // A fade still running would step a delegate that is gone.
    if (auto fade = coverFade_.lock()) fade->cancel();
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

// A still picture of the loading screen over the whole window, drawn at an opacity; it lets the screen
// below it paint (it is not opaque to Qt), so the main screen draws its first frame under it. The loading
// screen is its plain background with its texts and bar in the middle: the cover keeps the background's
// colour and a picture of the part with the texts only, not of the whole window.
class AppDelegate::LoadingCover : public QWidget {
public:
    LoadingCover(QWidget* window, QWidget* loading) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        if (loading) {
            background_ = loading->palette().color(QPalette::Window);
            content_ = loading->childrenRect();
            if (!content_.isEmpty()) picture_ = loading->grab(content_);
        }
    }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) {
        opacity_ = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        painter.fillRect(rect(), background_);
        if (!picture_.isNull()) painter.drawPixmap(content_.topLeft(), picture_);
    }

private:
    QColor background_ = Qt::black;
    QRect content_;
    QPixmap picture_;
    double opacity_ = 1;
};

double AppDelegate::loadingScreenOpacity() const {
    return cover_ ? cover_->opacity() : 0.0;
}

void AppDelegate::presentMainScreen() {
    if (presenting_) return;
    presenting_ = true;
    QTimer::singleShot(0, this, [this] { fadeInMainScreen(); });
}

void AppDelegate::fadeInMainScreen() {
    if (rootSwitches_ > 0) return;
    std::shared_ptr<ui::ViewController> root = makeMainScreen ? makeMainScreen() : nullptr;
    if (!root) return;
    ui::ViewController* loading = window_->rootViewController();
    cover_ = new LoadingCover(window_.get(), loading && loading->isViewLoaded() ? loading->view() : nullptr);
    window_->setRootViewController(root);
    ++rootSwitches_;
    cover_->show();
    cover_->raise();
    if (overlay_->isVisible()) overlay_->raise();
    // The main screen's first paint, with the sky's first frame, happens now, under the still picture
    // of the loading screen; the fade then starts from a drawn frame.
    if (window_->isVisible()) window_->repaint();
    coverFade_ = ui::Animation::start(
        this, "fade", kFadeSeconds, 1, 0,
        [this](double v) {
            if (cover_) cover_->setOpacity(v);
        },
        [this](bool) { delete cover_.data(); });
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
        case QEvent::Resize:
            if (cover_) cover_->setGeometry(window_->rect());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvella
