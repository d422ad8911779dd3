#pragma once
// The slot behind a service's shared() and setShared(): one installed instance, read and replaced under a
// lock, so a background thread that asks for the service never sees a half-replaced pointer. The object
// lives as long as it is installed; shared() returns a reference to it, as the services' callers expect.

#include <memory>
#include <mutex>
#include <utility>

namespace orvella {

template <class T> class SharedSlot {
public:
    SharedSlot() = default;
    explicit SharedSlot(std::shared_ptr<T> initial) : value_(std::move(initial)) {}

    // The installed instance (empty when none is).
    std::shared_ptr<T> get() const {
        std::lock_guard guard(lock_);
        return value_;
    }

    // The installed instance, made by make() and installed first when there is none.
    template <class Make> std::shared_ptr<T> getOrMake(Make&& make) {
        std::lock_guard guard(lock_);
        if (!value_) value_ = std::forward<Make>(make)();
        return value_;
    }

    void set(std::shared_ptr<T> value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<T> value_;
};

} // namespace orvella
