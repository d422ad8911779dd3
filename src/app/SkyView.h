#pragma once
// The window's sky: the widget that plays the GPU view for the sky view controller. It makes and
// registers the GPU device when its 4.5 core context first exists, draws the frames, and turns mouse,
// wheel, gesture, touch and key input into the controller's touches, pans and pinches. While the view
// moves, animates or sky time runs fast it draws at the display rate; when only the clock moves, about
// once a second.
//
// It shows its frames in one of two ways. With a GPU, the sky draws into a QOpenGLWidget that fills the
// view and Qt composes it into the window. With a rasteriser running on the CPU (Mesa's llvmpipe) that
// composition is all CPU work too, and costs more than the sky: there the sky draws on a context of its
// own into an off-screen target, and the view paints the frame read back from it as a picture, like any
// other widget.
//
// Never reparent it once shown: that destroys and recreates the GL widget's context.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "render/MetalView.h"

class QNativeGestureEvent;
class QTouchEvent;

namespace orvella {

class SkyViewController;
class SummaryCard;
class SummaryBoxViewController;

namespace gpu {
class RenderTarget;
}

class SkyView : public QWidget, public MetalView {
    Q_OBJECT

public:
    enum class Presentation {
        glWidget, // a QOpenGLWidget, composed by Qt
        picture,  // drawn off-screen and painted as a picture
    };
    // The way for this machine, found once on the main thread with a trial context off screen: a picture
    // where its renderer is a software rasteriser, the GL widget otherwise (and where the trial fails).
    static Presentation presentationForThisMachine();

    // Frame intervals in milliseconds: full rate and the slow rate of a still sky.
    static constexpr int kFullRateInterval = 16;
    static constexpr int kSlowRateInterval = 1000;
    // Zoom of one wheel notch.
    static constexpr double kWheelZoomPerNotch = 1.1;

    // The controller receives the frames and touches; the view does not own more than a reference.
    // `presentation` overrides the machine's own way (tests show both).
    explicit SkyView(std::shared_ptr<SkyViewController> controller, QWidget* parent = nullptr,
                     std::optional<Presentation> presentation = std::nullopt);
    ~SkyView() override;

    SkyViewController& controller() const { return *controller_; }
    // The summary card shown over the sky while an object is selected (a child widget of this view; the
    // main screen may move it).
    QWidget* summaryCardView() const;
    // The card's controller: the main screen sets its host's openObjectDetails and applicationIsActive.
    const std::shared_ptr<SummaryBoxViewController>& summaryBox() const;

    Presentation presentation() const { return presentation_; }
    // Makes the sky's GL context current on this thread (for drawing pictures of objects), and lets go of
    // it again.
    void makeCurrent();
    void doneCurrent();
    // The frame on screen as a picture of the view's device pixels; a view that has not drawn at its
    // current size draws first.
    QImage grabFramebuffer();

    // Frames drawn so far (for tests and the benchmark).
    long long frameCount() const { return frames_; }
    // The interval of the frame timer now, milliseconds.
    int frameInterval() const { return timer_.interval(); }
    // The full rate's interval, kFullRateInterval unless set; 0 draws each frame as soon as the last
    // one is shown (the benchmark's measure of a frame's cost).
    void setFullRateInterval(int milliseconds);
    // Whether the view has a frame of the sky to show (before its first one it shows nothing).
    bool hasFrame() const;

    // ---- MetalView ----
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override;
    void presentDrawable() override;
    // A frame at the next paint, then the pace the controller needs.
    void setNeedsDisplay() override;

Q_SIGNALS:
    // After every paint of the sky (each time the window shows it): whether the paint drew a new frame.
    void painted(bool newFrame);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double click on an object selects it and opens its details (the summary box's information button).
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Surface;
    friend class Surface;

    // The GL widget's context exists now: make the device on it.
    void initializeGL();
    // Draws a frame into the GL widget's framebuffer.
    void paintGL();
    // The picture's context made current and the renderer made; false without a usable context.
    bool prepareRenderer();
    // Before the view first shows (it is made while the loading screen fades out): the renderer and the
    // first frame's largest pictures, a piece at a time.
    void prepareAhead();
    // The picture's context made current and the off-screen target of the view's size; false without a
    // usable context.
    bool preparePicture();
    // Draws a frame into the off-screen target and reads it back into `picture_`.
    void drawPicture();
    // The picture needs drawing: never drawn at the view's size, or a frame was asked for and the sky is
    // not paused.
    bool pictureIsStale() const;
    // Asks for a paint of whichever surface shows the sky.
    void requestFrame();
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
    Presentation presentation_;
    Surface* surface_ = nullptr;                // the GL widget (glWidget)
    std::unique_ptr<gpu::RenderTarget> target_; // the off-screen target (picture)
    QImage picture_;                            // the last frame read back from it
    bool frameWanted_ = true;                   // a new frame was asked for since the last one
    QTimer timer_;
    int fullRateInterval_ = kFullRateInterval;
    // The GL widget's framebuffer and its size when the sky was last drawn into it (Qt makes a new one
    // when the widget is resized): a paused view keeps showing that frame.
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
