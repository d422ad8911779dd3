// The real sky view under a virtual X server, in both of its presentations (the GL widget, and the
// picture drawn on the headless context): a drawn sky, and the mouse and wheel steering it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "MainQueueAtTheEnd.h"
#include "TestSupport.h"
#include "app/SkyView.h"
#include "app/SkyViewController.h"
#include "app/SkyViewScale.h"
#include "app/SummaryBoxViewController.h"
#include "astro/Location.h"
#include "catalog/StarDatabase.h"
#include "render/Renderer.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/kit/View.h"
#include "ui/kit/ViewController.h"
#include "ui/kit/Window.h"

using namespace orvella;

namespace {

QApplication& application() {
    test::emptyMainQueueAtTheEnd();
    static int argc = 1;
    static char name[] = "orvella_app_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// How long a frame or a state of the view may take to come: only a guard against a hang. At rest it comes
// within a second; the sanitizer build on a machine busy four times over takes tens of seconds.
constexpr int kStateWaitMs = 120000;

// Colours of a grid of sample pixels.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

void sendMouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

bool waitForFrames(const SkyView& view, long long frames) {
    return QTest::qWaitFor([&] { return view.frameCount() >= frames; }, kStateWaitMs);
}

// Waits for `frames` more frames and says whether after each of them the view asked for the next one at
// `interval` (and `also` held): the rate the program reports, frame by frame, whatever the machine's load.
bool everyFrameAt(const SkyView& view, long long frames, int interval,
                  const std::function<bool()>& also = {}) {
    long long seen = view.frameCount();
    const long long end = seen + frames;
    bool held = true;
    const bool drawn = QTest::qWaitFor(
        [&] {
            if (view.frameCount() != seen) {
                seen = view.frameCount();
                held = held && view.frameInterval() == interval && (!also || also());
            }
            return !held || seen >= end;
        },
        kStateWaitMs);
    return drawn && held;
}

} // namespace

// The stars, a current location and a shared sky view controller at a fixed date, set up for each test in
// a home of its own and taken down again after it.
class SkyViewWindow : public ::testing::TestWithParam<SkyView::Presentation> {
protected:
    void SetUp() override {
        application();
        Star::loadStars();
        auto location = std::make_shared<Location>();
        location->setWithLongitude(0, 0.9);
        location->useLocationManager = false;
        Location::setCurrent(location);
        sky = std::make_shared<SkyViewController>(true);
        SkyViewController::setShared(sky);
        sky->loadSettings();
        sky->trackingFlag = false;
        sky->setJulianDate(2460320.5);
        sky->setNowFlag(false);
    }
    void TearDown() override {
        SkyViewController::setShared(nullptr);
        Location::setCurrent(nullptr);
        Star::unloadStars();
    }

    test::TempHome home;
    std::shared_ptr<SkyViewController> sky;
};

TEST_P(SkyViewWindow, DrawsTheSkyAndFollowsTheMouseAndWheel) {
    {
        SkyView view(sky, nullptr, GetParam());
        ASSERT_EQ(view.presentation(), GetParam());
        if (GetParam() == SkyView::Presentation::picture) {
            // Made before it shows (while the loading screen fades out), it gets its renderer ready
            // without drawing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sky->renderer != nullptr; }, kStateWaitMs));
            EXPECT_EQ(view.frameCount(), 0);
        }
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(waitForFrames(view, 2));
        ASSERT_TRUE(sky->renderer) << "no OpenGL 4.5 core context for the widget";
        // The view's points are its device pixels at the sky's desktop scale for its screen.
        const double scale = skyViewScaleForScreen(view.screen());
        EXPECT_DOUBLE_EQ(view.contentScaleFactor, scale);
        EXPECT_NEAR(view.boundsSize[0] * scale, 320 * view.devicePixelRatioF(), 1e-9);
        EXPECT_NEAR(view.boundsSize[1] * scale, 240 * view.devicePixelRatioF(), 1e-9);

        const QImage first = view.grabFramebuffer();
        ASSERT_EQ(first.width(), 320 * int(view.devicePixelRatio()));
        EXPECT_GT(distinctColours(first), 20);

        // A drag 60 points to the right turns the view to lower azimuths.
        const double azimuth = sky->azimuth;
        sendMouse(view, QEvent::MouseButtonPress, QPointF(100, 120), Qt::LeftButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, QPointF(130, 120), Qt::NoButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, QPointF(160, 120), Qt::NoButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, QPointF(160, 120), Qt::LeftButton, Qt::NoButton);
        EXPECT_LT(sky->azimuth, azimuth);
        EXPECT_EQ(view.frameInterval(), SkyView::kFullRateInterval);
        const double mouseTurn = azimuth - sky->azimuth;

        // The same drag with a finger on a touch screen turns the view by the same angle: the touch is
        // handled once, not again as a synthesised mouse drag.
        // The test owns the simulated touch screen (Qt only registers it).
        std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
        QPointingDevice* screen = touchScreen.get();
        const double beforeTouch = sky->azimuth;
        QTest::touchEvent(&view, screen).press(0, QPoint(100, 120), &view);
        QTest::touchEvent(&view, screen).move(0, QPoint(130, 120), &view);
        QTest::touchEvent(&view, screen).move(0, QPoint(160, 120), &view);
        QTest::touchEvent(&view, screen).release(0, QPoint(160, 120), &view);
        // (A frame in between may have brought the azimuth back into [0, 2 pi).)
        EXPECT_NEAR(std::remainder(beforeTouch - sky->azimuth - mouseTurn, 2 * std::numbers::pi), 0, 1e-12);
        // Two fingers spreading apart zoom in.
        const double fovBeforePinch = sky->camera.fieldOfView;
        QTest::touchEvent(&view, screen).press(0, QPoint(140, 120), &view).press(1, QPoint(180, 120), &view);
        QTest::touchEvent(&view, screen).move(0, QPoint(130, 120), &view).move(1, QPoint(190, 120), &view);
        QTest::touchEvent(&view, screen)
            .release(0, QPoint(130, 120), &view)
            .release(1, QPoint(190, 120), &view);
        EXPECT_NEAR(sky->camera.fieldOfView, fovBeforePinch / 1.2, 1e-12); // ratio 1.5, at most 1.2 a step
        const long long drawn = view.frameCount();
        ASSERT_TRUE(waitForFrames(view, drawn + 2));
        const QImage dragged = view.grabFramebuffer();
        EXPECT_NE(dragged, first);

        // One wheel notch up zooms in by 1.1.
        const double fov = sky->camera.fieldOfView;
        QWheelEvent wheel(QPointF(160, 120), view.mapToGlobal(QPointF(160, 120)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        EXPECT_NEAR(sky->camera.fieldOfView, fov / 1.1, 1e-12);
        ASSERT_TRUE(waitForFrames(view, view.frameCount() + 2));
        EXPECT_NE(view.grabFramebuffer(), dragged);

        // Left alone with only the clock moving, the view slows to about one frame a second once the
        // interaction's hold has passed and the sky is whole again (which takes the sanitizer build on a
        // busy machine far longer than the hold).
        sky->setNowFlag(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.frameInterval() == SkyView::kSlowRateInterval; },
                                    kStateWaitMs));
        // Repainting a see-through widget over the sky draws no new frame of it.
        QLabel over("over the sky", &view);
        over.setGeometry(10, 10, 120, 30);
        over.show();
        ASSERT_TRUE(waitForFrames(view, view.frameCount() + 1));
        const long long beforeRepaint = view.frameCount();
        over.repaint();
        EXPECT_EQ(view.frameCount(), beforeRepaint);
        // Sky time at an hour a second keeps the full rate.
        sky->setDeltaTimePerSecond(1.0 / 24);
        view.update();
        ASSERT_TRUE(waitForFrames(view, view.frameCount() + 1));
        EXPECT_EQ(view.frameInterval(), SkyView::kFullRateInterval);

        // Paused, the view keeps showing its last frame without drawing; resized, it draws again.
        sky->setDeltaTimePerSecond(0);
        ASSERT_TRUE(waitForFrames(view, view.frameCount() + 1));
        const QImage last = view.grabFramebuffer();
        sky->stopAnimation();
        const long long pausedAt = view.frameCount();
        const QImage kept = view.grabFramebuffer();
        EXPECT_EQ(view.frameCount(), pausedAt);
        EXPECT_EQ(kept, last);
        view.resize(300, 200);
        const QImage resized = view.grabFramebuffer();
        EXPECT_GT(view.frameCount(), pausedAt);
        EXPECT_EQ(resized.width(), 300 * int(view.devicePixelRatio()));
        EXPECT_GT(distinctColours(resized), 20);
    }
}

namespace {
// The sky view filling a screen, as the main screen embeds it.
class SkyScreen : public ui::ViewController {
public:
    SkyScreen(std::shared_ptr<SkyViewController> sky, SkyView::Presentation presentation)
        : sky_(std::move(sky)), presentation_(presentation) {}
    SkyView* skyView = nullptr;

protected:
    void loadView() override {
        auto* root = new ui::View();
        skyView = new SkyView(sky_, root, presentation_);
        setView(root);
    }
    void viewWillAppear(bool) override { skyView->setGeometry(view()->rect()); }

private:
    std::shared_ptr<SkyViewController> sky_;
    SkyView::Presentation presentation_;
};

// A screen that counts the presses reaching it and draws nothing of its own.
class PressCounter : public ui::View {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};
class CountingScreen : public ui::ViewController {
public:
    PressCounter* counter = nullptr;

protected:
    void loadView() override {
        counter = new PressCounter();
        setView(counter);
    }
};

// The window's pixels as the X server shows them.
QImage onScreen(QWidget& window) {
    QCoreApplication::processEvents();
    QTest::qWait(100);
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST_P(SkyViewWindow, PresentedScreenCoversTheSkyAndTakesTheInput) {
    {
        ui::Window window;
        window.resize(320, 240);
        auto root = std::make_shared<SkyScreen>(sky, GetParam());
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitForFrames(*root->skyView, 2));
        ASSERT_GT(distinctColours(onScreen(window)), 20);

        auto modal = std::make_shared<CountingScreen>();
        root->present(modal, false);
        // Every pixel of the window is the presented screen's background: none of the sky.
        const QImage covered = onScreen(window);
        EXPECT_EQ(distinctColours(covered), 1);
        EXPECT_EQ(covered.pixelColor(160, 120), window.palette().color(QPalette::Window));
        // A drag across the middle reaches the presented screen, not the sky.
        const double azimuth = sky->azimuth;
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
        QTest::mouseMove(window.windowHandle(), QPoint(200, 120));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 120));
        EXPECT_EQ(modal->counter->presses, 1);
        EXPECT_EQ(sky->azimuth, azimuth);
        // The keyboard is the presented screen's too.
        EXPECT_EQ(window.focusWidget(), modal->view());

        // Closed, it uncovers the sky.
        modal->dismissAnimated(false);
        EXPECT_GT(distinctColours(onScreen(window)), 20);
    }
}

TEST_P(SkyViewWindow, DoubleClickOnAnObjectOpensItsDetails) {
    {
        SkyView view(sky, nullptr, GetParam());
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(waitForFrames(view, 3));
        // The whole view loaded first: a star read in between would change what lies under the pointer.
        ASSERT_TRUE(sky->renderer) << "no OpenGL 4.5 core context for the widget";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sky->renderer->lastFrame().pending; }, kStateWaitMs));
        std::vector<CelestialObjectPtr> opened;
        view.summaryBox()->host.openObjectDetails = [&](const CelestialObjectPtr& o) { opened.push_back(o); };
        // A point of the view with an object under it.
        std::optional<QPointF> at;
        for (int y = 20; y < 220 && !at; y += 4)
            for (int x = 20; x < 300 && !at; x += 4)
                if (sky->objectAt(Vec2d(x / 320.0, y / 240.0))) at = QPointF(x, y);
        ASSERT_TRUE(at) << "no object in the view";
        // As the window system sends a double click: press, release, double click, release.
        sendMouse(view, QEvent::MouseButtonPress, *at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, *at, Qt::LeftButton, Qt::NoButton);
        const CelestialObjectPtr selected = sky->selectedObject();
        ASSERT_TRUE(selected);
        EXPECT_TRUE(opened.empty());
        sendMouse(view, QEvent::MouseButtonDblClick, *at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, *at, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0]->name(), selected->name());
        // The second click did not select the object off again.
        ASSERT_TRUE(sky->selectedObject());
        EXPECT_EQ(sky->selectedObject()->name(), selected->name());
        view.summaryBox()->host.openObjectDetails = nullptr;
    }
}

TEST_P(SkyViewWindow, KeepsTheDisplayRateWhileTheSkyIsIncompleteAndSlowsOnceItIsWhole) {
    // Every reading of the catalogue's clock is a second later: each frame's star walk loads one node
    // and leaves the rest for later frames.
    double clock = 100;
    starDatabase()->setClock([&clock] { return clock += 1; });
    // Only the clock moves: nothing but the pending sky asks for the full rate.
    sky->setNowFlag(true);
    {
        SkyView view(sky, nullptr, GetParam());
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(waitForFrames(view, 2));
        ASSERT_TRUE(sky->renderer) << "no OpenGL 4.5 core context for the widget";
        EXPECT_TRUE(sky->renderer->lastFrame().pending);
        // A hundred frames on (well past the time a complete still sky takes to slow down), each frame
        // still finds the sky filling in and asks for the next at the full rate.
        EXPECT_TRUE(everyFrameAt(view, 100, SkyView::kFullRateInterval, [&] {
            return sky->renderer->lastFrame().pending;
        })) << "the view must keep drawing while the sky fills in";

        // With the real clock the walks finish within their budget: once a frame leaves nothing for
        // later, the view slows to the still sky's rate.
        starDatabase()->setClock(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sky->renderer->lastFrame().pending; }, kStateWaitMs));
        const Renderer::FrameReport whole = sky->renderer->lastFrame();
        EXPECT_GT(whole.stars, 0);
        ASSERT_TRUE(waitForFrames(view, view.frameCount() + 1));
        EXPECT_EQ(view.frameInterval(), SkyView::kSlowRateInterval);
        // A still sky draws the same again.
        EXPECT_EQ(sky->renderer->lastFrame().stars, whole.stars);
        EXPECT_EQ(sky->renderer->lastFrame().labels, whole.labels);
        EXPECT_EQ(sky->renderer->lastFrame().art, whole.art);
    }
}

INSTANTIATE_TEST_SUITE_P(Presentations, SkyViewWindow,
                         ::testing::Values(SkyView::Presentation::glWidget, SkyView::Presentation::picture),
                         [](const auto& info) {
                             return std::string(info.param == SkyView::Presentation::glWidget ? "GlWidget"
                                                                                              : "Picture");
                         });
