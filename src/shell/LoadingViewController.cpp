#include "shell/LoadingViewController.h"
#include "shell/GraphicsWarmUp.h"

#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <utility>
#include <xcb/xcb.h>

#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

Date& loadingStartDate() {
    static Date start = now();
    return start;
}

namespace {

// Calls back once, when the loading screen is on screen: its window exposed and the view painted into
// it. A first paint can come before the window system has exposed the window (it then reaches the
// screen with the expose), so both are awaited, in either order.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget* view, std::function<void()> shown)
        : QObject(view), view_(view), shown_(std::move(shown)) {
        view->installEventFilter(this);
        window_ = view->window()->windowHandle();
        if (window_) window_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == view_) painted_ = true;
        const bool relevant = event->type() == QEvent::Paint || event->type() == QEvent::Expose;
        if (relevant && shown_ && painted_ && window_ && window_->isExposed())
            // Runs once the event at hand has been handled: the paint or the expose has then been handed
            // to the window system.
            QTimer::singleShot(0, this, std::exchange(shown_, nullptr));
        return false;
    }

private:
    QWidget* view_;
    QPointer<QWindow> window_;
    std::function<void()> shown_;
    bool painted_ = false;
};

// Hands what the window has drawn to the X server before the start-up work begins: Qt would keep the
// requests in its buffer until its event loop next waits, after much of that work. Not waited for (a
// round trip): on a busy machine the wait for the server cost the sky more than it gained the window.
void sendWindowToServer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection()) xcb_flush(x11->connection());
}

// The longest the heavy start-up work waits for the loading screen's first paint: a window that is
// never exposed (minimised at launch, on another desktop) still starts.
constexpr int kFirstPaintWaitMs = 500;

} // namespace

LoadingViewController::LoadingViewController() {
    startSetup = [] { SetupWorker::shared().setup(); };
}

void LoadingViewController::loadView() {
    auto* view = new ui::View();
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::black);
    view->setPalette(palette);
    auto* stack = new QVBoxLayout(view);
    stack->addStretch(2);
    app_title_label = new ui::Label(view);
    version_label = new ui::Label(view);
    activity_indicator = new ui::Label(view);
    progress_indicator = new QProgressBar(view);
    progress_indicator->setRange(0, 1000);
    progress_indicator->setTextVisible(false);
    progress_indicator->setFixedWidth(280);
    progress_indicator->setFixedHeight(4);
    QFont title = app_title_label->font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    app_title_label->setFont(title);
    const QColor bright = toQColor(currentStyle().primaryBright);
    for (ui::Label* label : {app_title_label, version_label, activity_indicator}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextColor(bright);
        stack->addWidget(label, 0, Qt::AlignHCenter);
    }
    stack->addSpacing(16);
    stack->addWidget(progress_indicator, 0, Qt::AlignHCenter);
    stack->addStretch(3);
    setView(view);
}

void LoadingViewController::viewDidLoad() {
    activity_indicator->setText("…");
    app_title_label->setText(AppInfo::appFullName());
    version_label->setText(AppInfo::appVersion());
}

void LoadingViewController::viewDidAppear(bool) {
    if (appeared_) return;
    appeared_ = true;
    loadingStartDate() = now();
    // The window shows first: the settings, the catalogues and the graphics driver (whose loading holds
    // the dynamic loader, which the window system's own start needs too) start once the loading screen
    // has been painted, or after a short wait for a window that is not exposed.
    std::weak_ptr<ui::ViewController> self = weak_from_this();
    auto start = [self] {
        auto controller = std::static_pointer_cast<LoadingViewController>(self.lock());
        if (!controller || controller->started_) return;
        sendWindowToServer();
        controller->startHeavyWork();
    };
    auto* watch = new FirstShowWatch(view(), start);
    QTimer::singleShot(kFirstPaintWaitMs, watch, start);
}

void LoadingViewController::startHeavyWork() {
    if (started_) return;
    started_ = true;
    // The graphics driver loads beside the set-up steps instead of after them.
    startGraphicsDriverWarmUp();
    if (startSetup) startSetup();
}

void LoadingViewController::updateTo(float progress) {
    progress_ = progress;
    if (progress_indicator) progress_indicator->setValue(int(progress * 1000.0f + 0.5f));
    if (progress != 1.0f) return;
    if (activity_indicator) activity_indicator->setText("");
    const double seconds = now().secondsSinceReferenceDate - loadingStartDate().secondsSinceReferenceDate;
    ORV_LOG_INFO("Loading time: " + std::to_string(seconds) + " seconds");
    if (presentMainScreen) presentMainScreen();
}

} // namespace orvella
