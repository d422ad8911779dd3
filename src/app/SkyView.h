#pragma once
// The window's sky: a QOpenGLWidget that plays the GPU view for the sky view controller. It makes and
// registers the GPU device when its 4.5 core context first exists (initializeGL), draws each frame into
// the renderer's own off-screen target and copies that to the widget, and turns mouse, wheel, gesture,
// touch and key input into the controller's touches, pans and pinches. While the view moves, animates
// or sky time runs fast it draws at the display rate; when only the clock moves, about once a second.
//
// Never reparent it once shown: that destroys and recreates its GL context.

#include <QOpenGLWidget>
#include <QTimer>
#include <memory>

#include "render/MetalView.h"

class QNativeGestureEvent;
class QTouchEvent;

namespace orvella {

class SkyViewController;
class SummaryCard;
class SummaryBoxViewController;

class SkyView : public QOpenGLWidget, public MetalView {
public:
    // Frame intervals in milliseconds: full rate and the slow rate of a still sky.
    static constexpr int kFullRateInterval = 16;
    static constexpr int kSlowRateInterval = 1000;
    // Zoom of one wheel notch.
    static constexpr double kWheelZoomPerNotch = 1.1;

    // The controller receives the frames and touches; the view does not own more than a reference.
    explicit SkyView(std::shared_ptr<SkyViewController> controller, QWidget* parent = nullptr);
    ~SkyView() override;

    SkyViewController& controller() const { return *controller_; }
    // The summary card shown over the sky while an object is selected (a child widget of this view; the
    // main screen may move it).
    QWidget* summaryCardView() const;
    // The card's controller: the main screen sets its host's openObjectDetails and applicationIsActive.
    const std::shared_ptr<SummaryBoxViewController>& summaryBox() const;

    // Frames drawn so far (for tests and the benchmark).
    long long frameCount() const { return frames_; }
    // The interval of the frame timer now, milliseconds.
    int frameInterval() const { return timer_.interval(); }

    // ---- MetalView ----
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override;
    void presentDrawable() override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The sky's scale for the screen the view is on (SkyViewScale.h): the points of the view, its
    // pixels per point and the renderer's screen scale.
    void updateScale();
    // A position in the widget's coordinates as a point of the sky view.
    QPointF skyPoint(const QPointF& widgetPosition) const;
    void tick();
    void scheduleNextFrame();
    void contextAboutToBeDestroyed();
    void layoutCard();
    void resizeEvent(QResizeEvent* event) override;
    bool touchEvent(QTouchEvent* event);
    bool nativeGestureEvent(QNativeGestureEvent* event);

    std::shared_ptr<SkyViewController> controller_;
    QTimer timer_;
    // The widget's framebuffer and its size when the sky was last drawn into it (Qt makes a new one when
    // the widget is resized): a paused view keeps showing that frame.
    unsigned drawnFramebuffer_ = 0;
    QSize drawnSize_;
    bool glReady_ = false;
    long long frames_ = 0;
    std::shared_ptr<SummaryCard> card_;
    double pointsPerWidgetUnit_ = 1;
    // The mouse's last position while a button is down (sky view points, top-left).
    std::optional<QPointF> mouseDown_;
    QPointF mouseLast_;
};

} // namespace orvella
