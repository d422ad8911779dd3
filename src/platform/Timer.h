#pragma once
// Timers on a dispatch queue: one-shot or repeating. The queue keeps a scheduled timer alive until it
// has fired (one-shot) or is invalidated.

#include <functional>
#include <memory>

#include "platform/DispatchQueue.h"

namespace orvella {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Fires after `interval` seconds on `queue` (the main queue when none is given), again every
    // `interval` seconds when `repeats`. A non-positive interval for a repeating timer is raised to 1 ms.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback,
                                            DispatchQueue* queue = nullptr);

    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }

    Timer(double interval, bool repeats, Callback callback, DispatchQueue* queue);

private:
    void schedule();
    void fire();

    double interval_;
    bool repeats_;
    Callback callback_;
    DispatchQueue* queue_;
    std::shared_ptr<bool> valid_;
};

} // namespace orvella
