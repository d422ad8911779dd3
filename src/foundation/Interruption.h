#pragma once
// Long work on a background thread that gives up once its result is no longer wanted. Whoever runs the
// work installs an InterruptionScope on that thread for the work's length, with the test that says the
// result is no longer wanted; the long loops under it (the parsing and conversion of JSON documents, the
// checks of a feed's records) call interruptionPoint() between their steps, which throws WorkInterrupted
// once the test answers true. On a thread without a scope, interruptionPoint() does nothing, so the same
// code run anywhere else is not changed.

#include <functional>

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

} // namespace orvella
