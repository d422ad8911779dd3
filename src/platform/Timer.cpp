#include "platform/Timer.h"

namespace orvella {

Timer::Timer(double interval, bool repeats, Callback callback, DispatchQueue* queue)
    : interval_(repeats && interval <= 0 ? 0.001 : interval), repeats_(repeats),
      callback_(std::move(callback)), queue_(queue ? queue : &mainQueue()),
      valid_(std::make_shared<bool>(true)) {}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback,
                                        DispatchQueue* queue) {
    auto t = std::make_shared<Timer>(interval, repeats, std::move(callback), queue);
    t->schedule();
    return t;
}

void Timer::schedule() {
    // The queue keeps a scheduled timer alive, as a run loop does; invalidate() ends it.
    auto self = shared_from_this();
    queue_->asyncAfter(interval_, [self] {
        if (*self->valid_) self->fire();
    });
}

void Timer::fire() {
    auto keep = shared_from_this();
    callback_(*this);
    if (repeats_ && *valid_) schedule();
    if (!repeats_) *valid_ = false;
}

void Timer::invalidate() {
    *valid_ = false;
}

bool Timer::isValid() const {
    return *valid_;
}

} // namespace orvella
