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
    // Brings the displayed moment up to date as a frame would (to the clock while "now" is on, else on
    // at the chosen speed). Frames do this themselves; a screen that reads the date while frames stop
    // (a menu covers the sky) calls it first. A sky view without a clock of its own keeps its date.
    virtual void updateDate() {}
    // The camera's place in the scene, light-years.
    virtual Vec3d cameraPosition() const = 0;
    // The camera's up direction.
    virtual Vec3d cameraUp() const { return Vec3d(0, 0, 1); }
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
    // The displayed moment after updateDate: what a refresh of a screen or panel reads.
    static double upToDateJulianDate();
    // The camera's place, or the origin when no sky view is installed.
    static Vec3d currentCameraPosition();
    // The camera's up direction, or the z axis when no sky view is installed.
    static Vec3d currentCameraUp();
    // The sky view's choice, or false when no sky view is installed.
    static bool currentLatinConstellationNames();
};

} // namespace orvella
