#include "platform/MotionProvider.h"

#include "foundation/SharedSlot.h"

namespace orvella {

namespace {

SharedSlot<MotionProvider>& providerSlot() {
    static SharedSlot<MotionProvider> provider(std::make_shared<NoMotionProvider>());
    return provider;
}

} // namespace

std::shared_ptr<MotionProvider> MotionProvider::sharedProvider() {
    return providerSlot().get();
}

void MotionProvider::setShared(std::shared_ptr<MotionProvider> provider) {
    providerSlot().set(provider ? std::move(provider) : std::make_shared<NoMotionProvider>());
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
