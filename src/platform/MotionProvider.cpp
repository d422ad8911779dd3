#include "platform/MotionProvider.h"

#include <mutex>

namespace orvella {

namespace {

std::mutex sharedLock;
std::shared_ptr<MotionProvider>& providerSlot() {
    static std::shared_ptr<MotionProvider> provider = std::make_shared<NoMotionProvider>();
    return provider;
}

} // namespace

std::shared_ptr<MotionProvider> MotionProvider::sharedProvider() {
    std::lock_guard guard(sharedLock);
    return providerSlot();
}

void MotionProvider::setShared(std::shared_ptr<MotionProvider> provider) {
    std::lock_guard guard(sharedLock);
    providerSlot() = provider ? std::move(provider) : std::make_shared<NoMotionProvider>();
}

void NoMotionProvider::startDeviceMotionUpdates(AttitudeReferenceFrame frame) {
    active_ = true;
    frame_ = frame;
}

void NoMotionProvider::stopDeviceMotionUpdates() {
    active_ = false;
    frame_ = AttitudeReferenceFrame::none;
}

void FakeMotionProvider::startDeviceMotionUpdates(AttitudeReferenceFrame frame) {
    active_ = true;
    frame_ = frame;
    ++startCount;
}

void FakeMotionProvider::stopDeviceMotionUpdates() {
    active_ = false;
    frame_ = AttitudeReferenceFrame::none;
}

std::optional<Mat3d> FakeMotionProvider::deviceMotionAttitude() const {
    if (!active_) return std::nullopt;
    return attitude;
}

} // namespace orvella
