#include "app/SkyView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QOpenGLContext>
#include <QPointingDevice>
#include <QSurfaceFormat>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>
#include <numbers>

#include "app/SkyViewController.h"
#include "app/SkyViewScale.h"
#include "app/SummaryBoxViewController.h"
#include "foundation/Logger.h"
#include "gpu/Device.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "ui/kit/Animation.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// How far one arrow-key press turns the view, in normalised view units.
constexpr double kKeyPanStep = 0.05;

// The summary card widget as the controller drives it: fades on the main queue's clock.
class SummaryBoxCard : public SummaryCard {
public:
    explicit SummaryBoxCard(std::shared_ptr<SummaryBoxViewController> card) : card_(std::move(card)) {}

    CelestialObjectPtr object() const override { return card_->object; }
    void setObject(CelestialObjectPtr object) override { card_->object = std::move(object); }
    void update() override { card_->update(); }
    bool isHidden() const override { return card_->view()->isHidden(); }
    void fadeIn() override {
        QWidget* view = card_->view();
        view->show();
        view->raise();
        fade(1, {});
    }
    void fadeOut() override {
        auto card = card_;
        fade(0, [card](bool finished) {
            if (!finished) return;
            card->view()->hide();
            card->object = nullptr;
        });
    }
    const std::shared_ptr<SummaryBoxViewController>& card() const { return card_; }

private:
    void fade(double to, ui::Animation::Completion done) {
        auto* view = dynamic_cast<ui::View*>(card_->view());
        if (!view) {
            if (done) done(true);
            return;
        }
        ui::Animation::start(
            view, "alpha", 0.25, view->alpha(), to, [view](double a) { view->setAlpha(a); }, std::move(done));
    }
    std::shared_ptr<SummaryBoxViewController> card_;
};

Touch touchAt(const QPointF& now, const QPointF& before) {
    Touch t;
    t.location = Vec2d(now.x(), now.y());
    t.previousLocation = Vec2d(before.x(), before.y());
    t.tapCount = 1;
    return t;
}

bool fromTouchScreen(const QMouseEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

SkyView::SkyView(std::shared_ptr<SkyViewController> controller, QWidget* parent)
    : QOpenGLWidget(parent), controller_(std::move(controller)) {
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    // The sky draws straight into the widget's framebuffer (colour with a 24-bit depth and stencil
    // buffer), which Qt composes into the window; it must keep its content between paints, so that a
    // paused view shows its last frame.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);

    controller_->metalView = this;
    touchDelegate = controller_;

    auto card = std::make_shared<SummaryBoxViewController>();
    card->host.trackingObject = [c = controller_.get()] { return c->trackingObject; };
    card->host.setTrackingObject = [c = controller_.get()](CelestialObjectPtr o) {
        c->trackingObject = std::move(o);
    };
    card->host.goToTarget = [c = controller_.get()](const CelestialObjectPtr& o, bool animated) {
        c->goToTargetWithObject(o, animated);
    };
    card->host.clearSelection = [c = controller_.get()] { c->setSelectedObject(nullptr); };
    card->view()->setParent(this);
    card->view()->hide();
    card_ = std::make_shared<SummaryBoxCard>(card);
    controller_->summaryBoxViewController = card_;
    layoutCard();

    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kFullRateInterval);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

SkyView::~SkyView() {
    timer_.stop();
    if (controller_->metalView == this) controller_->metalView = nullptr;
    if (controller_->summaryBoxViewController == card_) controller_->summaryBoxViewController = nullptr;
    // The context goes with the widget: release what lives in it while this object is still whole.
    if (glReady_ && context()) {
        QObject::disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        contextAboutToBeDestroyed();
    }
}

QWidget* SkyView::summaryCardView() const {
    return summaryBox()->view();
}

const std::shared_ptr<SummaryBoxViewController>& SkyView::summaryBox() const {
    return static_cast<SummaryBoxCard&>(*card_).card();
}

void SkyView::layoutCard() {
    QWidget* view = summaryCardView();
    const int w = std::min(420, std::max(width() - 16, 200));
    view->setGeometry(8, std::max(8, height() - 128), w, 120);
}

void SkyView::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    layoutCard();
}

void SkyView::initializeGL() {
    // The context exists now (4.5 core once the widget is shown): make the device on it and register it
    // before anything asks for GPU objects.
    try {
        auto device = std::make_shared<gpu::Device>();
        gpu::Device::setSystemDefault(device);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(std::string("The sky view has no usable OpenGL 4.5 core context: ") + e.what());
        return;
    }
    QObject::connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                     [this] { contextAboutToBeDestroyed(); });
    updateScale();
    if (!controller_->renderer)
        controller_->setupMetal(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    glReady_ = true;
}

void SkyView::contextAboutToBeDestroyed() {
    makeCurrent();
    drawnFramebuffer_ = 0;
    gpu::Device::contextWillBeDestroyed();
    glReady_ = false;
    doneCurrent();
}

void SkyView::resizeGL(int, int) {
    updateScale();
}

void SkyView::updateScale() {
    const double scale = skyViewScaleForScreen(screen());
    // The view's points: its device pixels divided by the sky's scale.
    pointsPerWidgetUnit_ = devicePixelRatioF() / scale;
    setMainScreenScale(scale);
    contentScaleFactor = scale;
    boundsSize = Vec2d(width() * pointsPerWidgetUnit_, height() * pointsPerWidgetUnit_);
}

QPointF SkyView::skyPoint(const QPointF& widgetPosition) const {
    return widgetPosition * pointsPerWidgetUnit_;
}

void SkyView::paintGL() {
    if (!glReady_) return;
    updateScale();
    if (controller_->isPaused() && drawnFramebuffer_ == defaultFramebufferObject() &&
        drawnSize_ == size() * devicePixelRatio()) {
        // Paused (the sky is off screen or the application inactive): the last frame stays.
        return;
    }
    controller_->drawInMTKView(*this);
    ++frames_;
    scheduleNextFrame();
}

std::optional<gpu::RenderPassDescriptor> SkyView::currentRenderPassDescriptor() {
    if (!glReady_ || !gpu::Device::systemDefault()) return std::nullopt;
    const int w = int(std::lround(boundsSize[0] * contentScaleFactor));
    const int h = int(std::lround(boundsSize[1] * contentScaleFactor));
    if (w <= 0 || h <= 0) return std::nullopt;
    gpu::RenderPassDescriptor pass;
    pass.externalFramebuffer = defaultFramebufferObject();
    pass.externalWidth = w;
    pass.externalHeight = h;
    pass.colorAttachment.loadAction = gpu::LoadAction::clear;
    pass.colorAttachment.clearColor = clearColor;
    pass.colorAttachment.storeAction = gpu::StoreAction::store;
    pass.depthAttachment.loadAction = gpu::LoadAction::clear;
    pass.depthAttachment.clearDepth = 1.0;
    drawnFramebuffer_ = defaultFramebufferObject();
    drawnSize_ = size() * devicePixelRatio();
    return pass;
}

void SkyView::presentDrawable() {
    // Nothing to do: the frame is already in the widget's framebuffer.
}

void SkyView::tick() {
    if (controller_->isPaused()) {
        // Nothing to draw: look again now and then rather than at the full rate.
        if (timer_.interval() != kSlowRateInterval) timer_.setInterval(kSlowRateInterval);
        return;
    }
    update();
}

void SkyView::scheduleNextFrame() {
    const int interval = controller_->needsFullFrameRate() ? kFullRateInterval : kSlowRateInterval;
    if (timer_.interval() != interval) timer_.setInterval(interval);
    if (!controller_->isPaused() && !timer_.isActive()) timer_.start();
}

void SkyView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    controller_->startAnimation();
    timer_.setInterval(kFullRateInterval);
    timer_.start();
}

void SkyView::hideEvent(QHideEvent* event) {
    controller_->stopAnimation();
    timer_.stop();
    QOpenGLWidget::hideEvent(event);
}

// ---- input ----

bool SkyView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touchEvent(static_cast<QTouchEvent*>(event));
    case QEvent::NativeGesture:
        return nativeGestureEvent(static_cast<QNativeGestureEvent*>(event));
    default:
        return QOpenGLWidget::event(event);
    }
}

bool SkyView::touchEvent(QTouchEvent* event) {
    std::vector<Touch> touches;
    for (const QEventPoint& p : event->points()) {
        Touch t = touchAt(skyPoint(p.position()), skyPoint(p.lastPosition()));
        t.identifier = p.id();
        touches.push_back(t);
    }
    TouchEvent e;
    e.timestamp = double(event->timestamp()) / 1000;
    switch (event->type()) {
    case QEvent::TouchBegin:
        touchesBegan(touches, e);
        break;
    case QEvent::TouchUpdate:
        touchesMoved(touches, e);
        break;
    case QEvent::TouchEnd:
        touchesEnded(touches, e);
        break;
    default:
        touchesCancelled(touches, e);
        break;
    }
    event->accept();
    update();
    scheduleNextFrame();
    return true;
}

bool SkyView::nativeGestureEvent(QNativeGestureEvent* event) {
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        controller_->pinchWithRatio(1 + event->value(), 0);
        break;
    case Qt::RotateNativeGesture:
        // Degrees clockwise on screen; the controller rolls counter-clockwise for positive angles.
        controller_->pinchWithRatio(1, -event->value() * std::numbers::pi / 180);
        break;
    default:
        return QOpenGLWidget::event(event);
    }
    event->accept();
    update();
    scheduleNextFrame();
    return true;
}

void SkyView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || fromTouchScreen(event))
        return QOpenGLWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    mouseDown_ = skyPoint(event->position());
    mouseLast_ = *mouseDown_;
    touchesBegan({touchAt(mouseLast_, mouseLast_)}, TouchEvent{double(event->timestamp()) / 1000});
    scheduleNextFrame();
}

void SkyView::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseDown_ || fromTouchScreen(event)) return QOpenGLWidget::mouseMoveEvent(event);
    const QPointF at = skyPoint(event->position());
    touchesMoved({touchAt(at, mouseLast_)}, TouchEvent{double(event->timestamp()) / 1000});
    mouseLast_ = at;
    update();
    scheduleNextFrame();
}

void SkyView::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouseDown_ || event->button() != Qt::LeftButton || fromTouchScreen(event))
        return QOpenGLWidget::mouseReleaseEvent(event);
    touchesEnded({touchAt(skyPoint(event->position()), mouseLast_)},
                 TouchEvent{double(event->timestamp()) / 1000});
    mouseDown_.reset();
    update();
    scheduleNextFrame();
}

void SkyView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return QOpenGLWidget::wheelEvent(event);
    controller_->pinchWithRatio(std::pow(kWheelZoomPerNotch, notches), 0);
    event->accept();
    update();
    scheduleNextFrame();
}

void SkyView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        controller_->panWithDelta(Vec2d(kKeyPanStep, 0));
        break;
    case Qt::Key_Right:
        controller_->panWithDelta(Vec2d(-kKeyPanStep, 0));
        break;
    case Qt::Key_Up:
        controller_->panWithDelta(Vec2d(0, -kKeyPanStep));
        break;
    case Qt::Key_Down:
        controller_->panWithDelta(Vec2d(0, kKeyPanStep));
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        controller_->pinchWithRatio(kWheelZoomPerNotch, 0);
        break;
    case Qt::Key_Minus:
        controller_->pinchWithRatio(1 / kWheelZoomPerNotch, 0);
        break;
    case Qt::Key_Escape:
        controller_->buttonPressed();
        break;
    default:
        return QOpenGLWidget::keyPressEvent(event);
    }
    event->accept();
    update();
    scheduleNextFrame();
}

} // namespace orvella
