#pragma once
// Long work on a background thread that gives up once its result is no longer wanted. Whoever runs the
// work installs an InterruptionScope on that thread for the work's length, with the test that says the
// result is no longer wanted; the long loops under it (the parsing and conversion of JSON documents, the
// checks of a feed's records) call interruptionPoint() between their steps, which throws WorkInterrupted
// once the test answers true. On a thread without a scope, interruptionPoint() does nothing, so the same
// code run anywhere else is not changed.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace orvella {

// Thrown by interruptionPoint(). Not a std::exception on purpose: the handlers on the way that turn a
// failure into a refusal (catch (const std::exception&)) must let it through to whoever installed the
// scope.
struct WorkInterrupted {};

class InterruptionScope {
public:
    // `interrupted` is asked at every interruption point of this thread while the scope lives; it must
    // be cheap and safe to call from this thread.
    explicit InterruptionScope(std::function<bool()> interrupted);
    ~InterruptionScope(); // the scope it replaced, if any, is in force again
    InterruptionScope(const InterruptionScope&) = delete;
    InterruptionScope& operator=(const InterruptionScope&) = delete;

private:
    std::function<bool()> interrupted_;
    const InterruptionScope* previous_;
    friend void interruptionPoint();
    friend bool interruptible();
};

// Throws WorkInterrupted when the scope installed on this thread says the work is no longer wanted.
void interruptionPoint();
// Whether a scope is installed on this thread (a caller may then choose a slower, interruptible way).
bool interruptible();

// Frees the object on a thread of its own that nothing waits for, the end of the run included: a decoded
// document of tens of mebibytes is millions of small allocations, seconds to free on a busy machine, which
// work that may be given up hands over instead of freeing them itself. The object must need nothing but
// the heap to be destroyed (values, strings, containers of them). Without a thread (one cannot be
// started), the object is freed here.
void freeElsewhere(std::shared_ptr<void> object);
template <typename T> void freeElsewhere(T&& object) {
    static_assert(!std::is_lvalue_reference_v<T>, "hand the object over with std::move");
    freeElsewhere(std::shared_ptr<void>(std::make_shared<std::decay_t<T>>(std::move(object))));
}

// A large value whose holder hands it to freeElsewhere() however the holder goes, also when its work is
// given up at an interruption point.
template <typename T> struct FreedElsewhere {
    T value;
    FreedElsewhere() = default;
    explicit FreedElsewhere(T v) : value(std::move(v)) {}
    FreedElsewhere(const FreedElsewhere&) = delete;
    FreedElsewhere& operator=(const FreedElsewhere&) = delete;
    ~FreedElsewhere() {
        try {
            freeElsewhere(std::move(value));
        } catch (...) {
            // Out of memory for the hand-over: the value is freed here.
        }
    }
};

} // namespace orvella
