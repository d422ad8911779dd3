#include "app/SkyView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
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
#include "gpu/RenderTarget.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "ui/kit/Animation.h"
#include "ui/kit/FocusRing.h"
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
        card_->layoutInParent(); // sized afresh for the newly selected object's texts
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

// The sky's GL: OpenGL 4.5 core.
QSurfaceFormat skyContextFormat() {
    QSurfaceFormat format;
    format.setVersion(4, 5);
    format.setProfile(QSurfaceFormat::CoreProfile);
    return format;
}

} // namespace

// The GL widget of the glWidget presentation: it fills the view, below the summary card, and leaves
// input to the view.
class SkyView::Surface : public QOpenGLWidget {
public:
    explicit Surface(SkyView& view) : QOpenGLWidget(&view), view_(view) {
        QSurfaceFormat format = skyContextFormat();
        format.setDepthBufferSize(24);
        setFormat(format);
        // The sky draws straight into the widget's framebuffer (colour with a 24-bit depth and stencil
        // buffer), which Qt composes into the window; it must keep its content between paints, so that
        // a paused view shows its last frame.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void initializeGL() override { view_.initializeGL(); }
    void resizeGL(int, int) override { view_.updateScale(); }
    void paintGL() override { view_.paintGL(); }

private:
    SkyView& view_;
};

namespace {

// The context of the picture presentation: Qt's own, on an off-screen surface, made once on the main
// thread and kept for the run (one window-system binding in the process, as the GL widget would use).
struct PictureContext {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::shared_ptr<gpu::Device> device;

    bool makeCurrent() {
        return QOpenGLContext::currentContext() == &context || context.makeCurrent(&surface);
    }
};

// Kept for the whole run (GPU objects cached by other modules outlive any view); when the application
// object goes, so does the window system connection, and later releases leave the GL alone.
std::unique_ptr<PictureContext>& pictureContextSlot() {
    static auto* slot = new std::unique_ptr<PictureContext>();
    return *slot;
}

// A 4.5 core context and its device; nothing when either cannot be made.
std::unique_ptr<PictureContext> makePictureContext() {
    auto made = std::make_unique<PictureContext>();
    made->context.setFormat(skyContextFormat());
    if (!made->context.create()) return nullptr;
    made->surface.setFormat(made->context.format());
    made->surface.create();
    if (!made->surface.isValid() || !made->context.makeCurrent(&made->surface)) return nullptr;
    try {
        made->device = std::make_shared<gpu::Device>();
    } catch (const std::exception& e) {
        ORV_LOG_INFO(std::string("No OpenGL 4.5 core context off screen: ") + e.what());
        made->context.doneCurrent();
        return nullptr;
    }
    return made;
}

// Keeps a context for the run and registers its device.
void keepPictureContext(std::unique_ptr<PictureContext> made) {
    gpu::Device::setSystemDefault(made->device);
    pictureContextSlot() = std::move(made);
    QObject::connect(qApp, &QObject::destroyed, [] { gpu::Device::contextWillBeDestroyed(); });
}

PictureContext& pictureContext() {
    return *pictureContextSlot();
}

} // namespace

SkyView::Presentation SkyView::presentationForThisMachine() {
    static const Presentation presentation = [] {
        std::unique_ptr<PictureContext> made = makePictureContext();
        if (made && made->device->isSoftwareRasterizer()) {
            keepPictureContext(std::move(made));
            return Presentation::picture;
        }
        if (made) {
            // A GPU: Qt composes the GL widget cheaply. The trial context goes.
            made->device.reset();
            made->context.doneCurrent();
        }
        return Presentation::glWidget;
    }();
    return presentation;
}

SkyView::SkyView(std::shared_ptr<SkyViewController> controller, QWidget* parent,
                 std::optional<Presentation> presentation)
    : QWidget(parent), controller_(std::move(controller)),
      presentation_(presentation ? *presentation : presentationForThisMachine()) {
    if (presentation_ == Presentation::picture && !pictureContextSlot()) {
        // Asked for by name (tests): made here when the machine's own choice did not make it.
        if (auto made = makePictureContext()) keepPictureContext(std::move(made));
    }
    if (presentation_ == Presentation::glWidget) {
        surface_ = new Surface(*this);
        surface_->setGeometry(rect());
    } else {
        prepareAhead();
    }
    // Every pixel is the sky's: nothing to fill behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    // The keys steer the whole sky: no control of its own to ring.
    ui::setShowsFocusRing(this, false);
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
    // The GL widget's context goes with it: release what lives in it while this object is still whole.
    if (surface_ && glReady_ && surface_->context()) {
        QObject::disconnect(surface_->context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
        contextAboutToBeDestroyed();
    }
    if (target_) {
        // The picture context stays for the run; the target's textures go now (left to the driver if
        // the context cannot be had).
        if (pictureContext().makeCurrent())
            target_.reset();
        else
            (void)target_.release();
    }
}

QWidget* SkyView::summaryCardView() const {
    return summaryBox()->view();
}

const std::shared_ptr<SummaryBoxViewController>& SkyView::summaryBox() const {
    return static_cast<SummaryBoxCard&>(*card_).card();
}

void SkyView::layoutCard() {
    summaryBox()->layoutInParent();
}

void SkyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (surface_) surface_->setGeometry(rect());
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
    QObject::connect(surface_->context(), &QOpenGLContext::aboutToBeDestroyed, this,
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

bool SkyView::prepareRenderer() {
    if (!pictureContextSlot()) {
        if (!glReady_) ORV_LOG_ERROR("The sky view has no usable OpenGL 4.5 core context");
        glReady_ = false;
        return false;
    }
    if (!pictureContext().makeCurrent()) {
        ORV_LOG_ERROR("The sky view's OpenGL context cannot be made current");
        return false;
    }
    if (!glReady_) {
        updateScale();
        if (!controller_->renderer)
            controller_->setupMetal(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
        glReady_ = true;
    }
    return true;
}

void SkyView::prepareAhead() {
    // One piece of work a turn of the event loop, so that what runs meanwhile (the loading screen's
    // fade-out) keeps moving: the renderer, then the two full-sky pictures.
    QPointer<SkyView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->isVisible() || !self->prepareRenderer()) return;
        QTimer::singleShot(0, self, [self] {
            if (!self || self->isVisible() || !self->prepareRenderer()) return;
            milkyWayTexture();
            QTimer::singleShot(0, self, [self] {
                if (self && !self->isVisible() && self->prepareRenderer()) horizonTexture();
            });
        });
    });
}

bool SkyView::preparePicture() {
    if (!prepareRenderer()) return false;
    const QSize pixels = size() * devicePixelRatio();
    if (pixels.isEmpty()) return false;
    if (!target_ || target_->width() != pixels.width() || target_->height() != pixels.height()) {
        target_.reset();
        target_ =
            std::make_unique<gpu::RenderTarget>(*pictureContext().device, pixels.width(), pixels.height());
        picture_ = QImage();
    }
    return true;
}

bool SkyView::pictureIsStale() const {
    if (picture_.isNull() || picture_.size() != size() * devicePixelRatio()) return true;
    // Paused (the sky is off screen or the application inactive): the last frame stays. A paint that
    // only redraws the widgets over the sky shows the frame it has.
    return frameWanted_ && !controller_->isPaused();
}

void SkyView::drawPicture() {
    if (!preparePicture()) return;
    updateScale();
    controller_->drawInMTKView(*this);
    if (picture_.size() != QSize(target_->width(), target_->height()))
        picture_ = QImage(target_->width(), target_->height(), QImage::Format_RGB32);
    frameWanted_ = false;
    target_->readBGRA(picture_.bits(), std::size_t(picture_.bytesPerLine()));
    picture_.setDevicePixelRatio(devicePixelRatio());
    ++frames_;
    scheduleNextFrame();
}

void SkyView::paintEvent(QPaintEvent*) {
    if (presentation_ != Presentation::picture) return;
    const long long before = frames_;
    if (pictureIsStale()) drawPicture();
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), picture_);
    }
    Q_EMIT painted(frames_ > before);
}

bool SkyView::hasFrame() const {
    return surface_ ? drawnFramebuffer_ != 0 : !picture_.isNull();
}

void SkyView::setFullRateInterval(int milliseconds) {
    fullRateInterval_ = std::max(0, milliseconds);
    if (timer_.isActive() && timer_.interval() != kSlowRateInterval) timer_.setInterval(fullRateInterval_);
}

void SkyView::requestFrame() {
    if (surface_) {
        surface_->update();
    } else {
        frameWanted_ = true;
        update();
    }
}

void SkyView::makeCurrent() {
    if (surface_)
        surface_->makeCurrent();
    else if (pictureContextSlot())
        pictureContext().makeCurrent();
}

void SkyView::doneCurrent() {
    // The picture context stays current on the main thread: nothing else draws there.
    if (surface_) surface_->doneCurrent();
}

QImage SkyView::grabFramebuffer() {
    if (surface_) return surface_->grabFramebuffer();
    if (pictureIsStale()) drawPicture();
    QImage grab = picture_;
    grab.setDevicePixelRatio(1);
    return grab;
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
    if (controller_->isPaused() && drawnFramebuffer_ == surface_->defaultFramebufferObject() &&
        drawnSize_ == size() * devicePixelRatio()) {
        // Paused (the sky is off screen or the application inactive): the last frame stays.
        return;
    }
    controller_->drawInMTKView(*this);
    ++frames_;
    scheduleNextFrame();
    Q_EMIT painted(true);
}

std::optional<gpu::RenderPassDescriptor> SkyView::currentRenderPassDescriptor() {
    if (!glReady_ || !gpu::Device::systemDefault()) return std::nullopt;
    const int w = int(std::lround(boundsSize[0] * contentScaleFactor));
    const int h = int(std::lround(boundsSize[1] * contentScaleFactor));
    if (w <= 0 || h <= 0) return std::nullopt;
    if (target_) return target_->passDescriptor(clearColor);
    gpu::RenderPassDescriptor pass;
    pass.externalFramebuffer = surface_->defaultFramebufferObject();
    pass.externalWidth = w;
    pass.externalHeight = h;
    pass.colorAttachment.loadAction = gpu::LoadAction::clear;
    pass.colorAttachment.clearColor = clearColor;
    pass.colorAttachment.storeAction = gpu::StoreAction::store;
    pass.depthAttachment.loadAction = gpu::LoadAction::clear;
    pass.depthAttachment.clearDepth = 1.0;
    drawnFramebuffer_ = surface_->defaultFramebufferObject();
    drawnSize_ = size() * devicePixelRatio();
    return pass;
}

void SkyView::presentDrawable() {
    // Nothing to do: the frame is already in the GL widget's framebuffer, or in the off-screen target
    // that the paint reads back.
}

void SkyView::setNeedsDisplay() {
    requestFrame();
}

void SkyView::tick() {
    if (controller_->isPaused()) {
        // Nothing to draw: look again now and then rather than at the full rate.
        if (timer_.interval() != kSlowRateInterval) timer_.setInterval(kSlowRateInterval);
        return;
    }
    requestFrame();
}

void SkyView::scheduleNextFrame() {
    const int interval = controller_->needsFullFrameRate() ? fullRateInterval_ : kSlowRateInterval;
    if (timer_.interval() != interval) timer_.setInterval(interval);
    if (!controller_->isPaused() && !timer_.isActive()) timer_.start();
}

void SkyView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    controller_->startAnimation();
    timer_.setInterval(fullRateInterval_);
    timer_.start();
}

void SkyView::hideEvent(QHideEvent* event) {
    controller_->stopAnimation();
    timer_.stop();
    QWidget::hideEvent(event);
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
        return QWidget::event(event);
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
    requestFrame();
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
        return QWidget::event(event);
    }
    event->accept();
    requestFrame();
    scheduleNextFrame();
    return true;
}

void SkyView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || fromTouchScreen(event)) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    mouseDown_ = skyPoint(event->position());
    mouseLast_ = *mouseDown_;
    touchesBegan({touchAt(mouseLast_, mouseLast_)}, TouchEvent{double(event->timestamp()) / 1000});
    scheduleNextFrame();
}

void SkyView::mouseMoveEvent(QMouseEvent* event) {
    if (!mouseDown_ || fromTouchScreen(event)) return QWidget::mouseMoveEvent(event);
    const QPointF at = skyPoint(event->position());
    touchesMoved({touchAt(at, mouseLast_)}, TouchEvent{double(event->timestamp()) / 1000});
    mouseLast_ = at;
    requestFrame();
    scheduleNextFrame();
}

void SkyView::mouseReleaseEvent(QMouseEvent* event) {
    if (!mouseDown_ || event->button() != Qt::LeftButton || fromTouchScreen(event))
        return QWidget::mouseReleaseEvent(event);
    touchesEnded({touchAt(skyPoint(event->position()), mouseLast_)},
                 TouchEvent{double(event->timestamp()) / 1000});
    mouseDown_.reset();
    requestFrame();
    scheduleNextFrame();
}

void SkyView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || fromTouchScreen(event))
        return QWidget::mouseDoubleClickEvent(event);
    // The first click selected the object; this second one does not start another tap (which would
    // select it off again).
    mouseDown_.reset();
    const QPointF at = skyPoint(event->position());
    const double w = boundsSize[0] > 0 ? boundsSize[0] : 1;
    const double h = boundsSize[1] > 0 ? boundsSize[1] : 1;
    CelestialObjectPtr object = controller_->objectAt(Vec2d(at.x() / w, at.y() / h));
    if (!object) return;
    if (controller_->selectedObject() != object) controller_->setSelectedObject(object);
    if (auto& card = summaryBox(); card && card->host.openObjectDetails) card->host.openObjectDetails(object);
    event->accept();
    requestFrame();
}

void SkyView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return QWidget::wheelEvent(event);
    controller_->pinchWithRatio(std::pow(kWheelZoomPerNotch, notches), 0);
    event->accept();
    requestFrame();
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
        // Esc clears the selection; with nothing selected it goes on to the window (closing a panel).
        if (!controller_->selectedObject()) return QWidget::keyPressEvent(event);
        controller_->buttonPressed();
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    event->accept();
    requestFrame();
    scheduleNextFrame();
}

} // namespace orvella
