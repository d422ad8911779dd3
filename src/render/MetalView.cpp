#include "render/MetalView.h"

namespace orvella {

void MetalView::touchesBegan(const std::vector<Touch>& touches, const TouchEvent& event) {
    if (touchDelegate) touchDelegate->touchesBeganWithView(*this, touches, event);
}

void MetalView::touchesMoved(const std::vector<Touch>& touches, const TouchEvent& event) {
    if (touchDelegate) touchDelegate->touchesMovedWithView(*this, touches, event);
}

void MetalView::touchesEnded(const std::vector<Touch>& touches, const TouchEvent& event) {
    if (touchDelegate) touchDelegate->touchesEndedWithView(*this, touches, event);
}

} // namespace orvella
