#include "ui/UpdatingView.h"

namespace orvella {

UpdatingView::UpdatingView(QWidget* parent) : ui::View(parent) {}

UpdatingView::~UpdatingView() {
    stopUpdating();
}

void UpdatingView::startUpdating() {
    stopUpdating();
    // The first firing is due now; the repeating timer takes over from it.
    timer_ = Timer::scheduled(0, false, [this](Timer&) {
        timer_ = Timer::scheduled(updateInterval_, true, [this](Timer&) { update(); });
        update();
    });
}

void UpdatingView::stopUpdating() {
    if (timer_) timer_->invalidate();
}

} // namespace orvella
