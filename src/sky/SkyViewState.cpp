#include "sky/SkyViewState.h"

#include <mutex>

#include "foundation/Time.h"

namespace orvella {

namespace {
std::mutex gLock;
std::shared_ptr<SkyViewState> gShared;
} // namespace

std::shared_ptr<SkyViewState> SkyViewState::shared() {
    std::lock_guard guard(gLock);
    return gShared;
}

void SkyViewState::setShared(std::shared_ptr<SkyViewState> state) {
    std::lock_guard guard(gLock);
    gShared = std::move(state);
}

double SkyViewState::currentJulianDate() {
    auto state = shared();
    return state ? state->julianDate() : julianDateNow();
}

Vec3d SkyViewState::currentCameraPosition() {
    auto state = shared();
    return state ? state->cameraPosition() : Vec3d();
}

bool SkyViewState::currentLatinConstellationNames() {
    auto state = shared();
    return state && state->latinConstellationNames();
}

} // namespace orvella
