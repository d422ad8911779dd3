#pragma once
// A view that redraws itself on a timer of the main queue while it is updating.

#include <memory>

#include "platform/Timer.h"
#include "ui/kit/View.h"

namespace orvella {

class UpdatingView : public ui::View {
public:
    explicit UpdatingView(QWidget* parent = nullptr);
    ~UpdatingView() override;

    const std::shared_ptr<Timer>& timer() const { return timer_; }
    double updateInterval() const { return updateInterval_; }
    void setUpdateInterval(double seconds) { updateInterval_ = seconds; }

    // Stops a running timer, then calls update at the next pass of the main queue and every
    // updateInterval seconds after that.
    void startUpdating();
    // Invalidates the timer (which stays in `timer`).
    void stopUpdating();
    // Subclasses redraw here; the base does nothing.
    virtual void update() {}

private:
    std::shared_ptr<Timer> timer_;
    double updateInterval_ = 1.0;
};

} // namespace orvella
