#pragma once
// What the object model reads of the one sky view: the displayed Julian date, the camera's place, the
// map mode and the horizon test of list rows. The sky view (a higher module) implements it and installs
// itself with setShared(); until then shared() answers nothing and readers fall back to the present
// moment and the origin.

#include <cstdint>
#include <memory>

#include "foundation/Vec.h"

namespace orvella {

// The sky view's three ways of showing the sky.
enum class MapMode : std::int32_t { planetarium = 0, wholeMap = 1, threeD = 2 };

class SkyViewState {
public:
    virtual ~SkyViewState() = default;

    // The displayed moment.
    virtual double julianDate() const = 0;
    // The camera's place in the scene, light-years.
    virtual Vec3d cameraPosition() const = 0;
    virtual MapMode mapMode() const = 0;
    // Whether a list row for an object at this scene position is enabled: in the planetarium mode only
    // objects above the observer's horizon are; in the other modes every one is.
    virtual bool isAboveHorizon(const Vec3d& position) const = 0;
    // Whether constellations are named in Latin rather than in the interface language.
    virtual bool latinConstellationNames() const { return false; }

    static std::shared_ptr<SkyViewState> shared();
    static void setShared(std::shared_ptr<SkyViewState> state);

    // The displayed moment, or now when no sky view is installed.
    static double currentJulianDate();
    // The camera's place, or the origin when no sky view is installed.
    static Vec3d currentCameraPosition();
    // The sky view's choice, or false when no sky view is installed.
    static bool currentLatinConstellationNames();
};

} // namespace orvella
