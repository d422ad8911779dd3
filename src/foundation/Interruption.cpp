#include "foundation/Interruption.h"

namespace orvella {

namespace {
thread_local const InterruptionScope* tCurrent = nullptr;
} // namespace

InterruptionScope::InterruptionScope(std::function<bool()> interrupted)
    : interrupted_(std::move(interrupted)), previous_(tCurrent) {
    tCurrent = this;
}

InterruptionScope::~InterruptionScope() {
    tCurrent = previous_;
}

void interruptionPoint() {
    if (tCurrent && tCurrent->interrupted_ && tCurrent->interrupted_()) throw WorkInterrupted{};
}

bool interruptible() {
    return tCurrent != nullptr;
}

} // namespace orvella
