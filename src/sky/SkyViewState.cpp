#include "sky/SkyViewState.h"

#include "foundation/SharedSlot.h"
#include "foundation/Time.h"

namespace orvella {

namespace {
SharedSlot<SkyViewState> gShared;
} // namespace

std::shared_ptr<SkyViewState> SkyViewState::shared() {
    return gShared.get();
}

void SkyViewState::setShared(std::shared_ptr<SkyViewState> state) {
    gShared.set(std::move(state));
}

double SkyViewState::currentJulianDate() {
    auto state = shared();
    return state ? state->julianDate() : julianDateNow();
}

double SkyViewState::upToDateJulianDate() {
    auto state = shared();
    if (!state) return julianDateNow();
    state->updateDate();
    return state->julianDate();
}

Vec3d SkyViewState::currentCameraUp() {
    auto state = shared();
    return state ? state->cameraUp() : Vec3d(0, 0, 1);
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
