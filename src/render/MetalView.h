#pragma once
// The sky's drawing surface as the renderer sees it: it forwards touches to a delegate (the sky view
// controller). The windowing side (a GL widget) owns one and feeds it its touch events.

#include <memory>
#include <vector>

#include "foundation/Vec.h"

namespace orvella {

class MetalView;

// One finger (or the mouse), in screen points with the origin at the bottom-left.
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

    // Passed to the delegate when there is one; otherwise ignored.
    void touchesBegan(const std::vector<Touch>& touches, const TouchEvent& event);
    void touchesMoved(const std::vector<Touch>& touches, const TouchEvent& event);
    void touchesEnded(const std::vector<Touch>& touches, const TouchEvent& event);
    // Cancelled touches are not forwarded.
    void touchesCancelled(const std::vector<Touch>&, const TouchEvent&) {}
};

} // namespace orvella
