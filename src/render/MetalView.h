#pragma once
// The sky's drawing surface as the renderer sees it: its size, the render pass of its current
// drawable, and the touches it forwards to a delegate (the sky view controller). The windowing side (a
// GL widget) derives from it and feeds it its touch events; an off-screen target can stand in for it.

#include <memory>
#include <optional>
#include <vector>

#include "foundation/Vec.h"
#include "gpu/RenderCommandEncoder.h"

namespace orvella {

class MetalView;

// One finger (or the mouse), in screen points of the view with the origin at the top-left and y down.
struct Touch {
    long long identifier = 0;
    Vec2d location;
    Vec2d previousLocation;
    int tapCount = 0;
};

struct TouchEvent {
    double timestamp = 0; // seconds
};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual void touchesBeganWithView(MetalView& view, const std::vector<Touch>& touches,
                                      const TouchEvent& event) = 0;
    virtual void touchesMovedWithView(MetalView& view, const std::vector<Touch>& touches,
                                      const TouchEvent& event) = 0;
    virtual void touchesEndedWithView(MetalView& view, const std::vector<Touch>& touches,
                                      const TouchEvent& event) = 0;
};

class MetalView {
public:
    MetalView() = default;
    virtual ~MetalView() = default;

    std::shared_ptr<TouchDelegate> touchDelegate;

    // The view's size in points and its pixels per point; the owner keeps them current.
    Vec2d boundsSize{320, 480};
    double contentScaleFactor = 1;
    // The colour a frame starts from.
    gpu::ClearColor clearColor{0.2, 0.3, 0.4, 1.0};

    // The pass that draws into the view's drawable for this frame; nothing when there is none (the
    // frame is then skipped).
    virtual std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() { return std::nullopt; }
    // Shows the frame just drawn.
    virtual void presentDrawable() {}
    // Asks for a frame at the next display refresh, whatever pace the frames keep otherwise; a view
    // that draws only when its owner asks ignores it.
    virtual void setNeedsDisplay() {}

    // Passed to the delegate when there is one; otherwise ignored.
    void touchesBegan(const std::vector<Touch>& touches, const TouchEvent& event);
    void touchesMoved(const std::vector<Touch>& touches, const TouchEvent& event);
    void touchesEnded(const std::vector<Touch>& touches, const TouchEvent& event);
    // Cancelled touches are not forwarded.
    void touchesCancelled(const std::vector<Touch>&, const TouchEvent&) {}
};

} // namespace orvella
