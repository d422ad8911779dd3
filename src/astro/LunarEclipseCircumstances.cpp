#include "astro/LunarEclipseCircumstances.h"

#include <cmath>
#include <limits>

#include "astro/AstroObject.h"
#include "foundation/Mat.h"

namespace orvella {

namespace {

// 6471 km in light-years: the Earth's radius enlarged for the shadow of its atmosphere.
constexpr double kShadowEarthRadius = 6.839852396973287e-10;
// One light-day in light-years.
constexpr double kLightYearsPerLightDay = 1.0 / 365.25;
// Sun-Earth distance over the length of the umbral cone behind the Earth.
constexpr double kUmbraLengthRatio = 106.51043115438108;
// The penumbral cone's apex lies at the Sun-Earth vector divided by this ratio.
constexpr double kPenumbraApexRatio = 1.0093014230271669;

struct Bodies {
    Vec3d sun, earth, moon;
    double moonRadius = 0;
};

// Without the Earth or the Moon every position is NaN, and so is every angle formed from them.
Bodies bodiesAtTime(double t) {
    std::shared_ptr<AstroObject> earth = homePlanet();
    std::shared_ptr<AstroObject> moon = theMoon();
    Bodies b;
    if (!earth || !moon) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        b.sun = b.earth = b.moon = Vec3d(nan, nan, nan);
        b.moonRadius = nan;
        return b;
    }
    std::shared_ptr<AstroObject> sun = theSun();
    // The shadow follows the apparent Sun, not the geometric one: the sunlight passing the Earth now left
    // the Sun one light-time ago, and in the Earth's moving frame it arrives aberrated. To first order
    // that is the Sun's position relative to the Earth one light-time ago (about 20.5 arcseconds behind).
    const Vec3d geometricSun = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
    const double lightTime = (earth->positionAtTime(t) - geometricSun).length() / kLightYearsPerLightDay;
    const double emitted = t - lightTime;
    const Vec3d sunAtEmission = sun ? sun->positionAtTime(emitted) : Vec3d(0, 0, 0);
    const Vec3d apparentSunFromEarth = sunAtEmission - earth->positionAtTime(emitted);
    b.earth = earth->positionAtTime(t);
    b.sun = b.earth + apparentSunFromEarth;
    b.moon = moon->positionAtTime(t);
    if (std::optional<Vec3d> radii = moon->radii()) b.moonRadius = ((*radii)[0] + (*radii)[2]) / 2.0;
    return b;
}

EclipseMagnitude magnitudeOf(const ShadowContactAngles& a) {
    return {(a.coneHalfAngle - (a.separation - a.moonRadius)) / (2.0 * a.moonRadius), 2.0 * a.moonRadius};
}

// Newton iteration on the ratio of the Moon's limb distance from the axis to the cone's half-angle.
double contactTime(ShadowContactAngles (*angles)(double), bool inner, double t) {
    auto g = [&](double x) {
        const ShadowContactAngles a = angles(x);
        return (inner ? a.separation + a.moonRadius : a.separation - a.moonRadius) / a.coneHalfAngle;
    };
    for (int i = 0; i < 29; ++i) {
        const double value = g(t);
        if (std::fabs(1.0 - value) < 1e-4) return t;
        const double slope = (g(t + 1e-6) - g(t - 1e-6)) / 2e-6;
        double step = (1.0 - value) / slope;
        if (std::fabs(step) < 1e-4) return t;
        if (std::fabs(step) > 1.0 / 96.0) step = std::copysign(1.0 / 96.0, step);
        if (!std::isfinite(step)) break;
        t += step;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

} // namespace

double fullMoonAngleAtTime(double t) {
    std::shared_ptr<AstroObject> earth = homePlanet();
    std::shared_ptr<AstroObject> moon = theMoon();
    if (!earth || !moon) return std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<AstroObject> sun = theSun();
    const Vec3d sunPosition = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
    const Vec3d u = (earth->positionAtTime(t) - sunPosition).normalized();
    const Vec3d m = moon->orbitalPositionAtTime(t);
    return std::atan2(eclipticPole().dot(u.cross(m)), u.dot(m));
}

ShadowContactAngles umbralContactFunction(double t) {
    const Bodies b = bodiesAtTime(t);
    const Vec3d sunToEarth = b.earth - b.sun;
    const double D = sunToEarth.length();
    const double L = D / kUmbraLengthRatio;
    const Vec3d apex = b.sun + sunToEarth * ((D + L) / D);
    const Vec3d toMoon = b.moon - apex;
    ShadowContactAngles a;
    a.separation = (b.sun - apex).angle(toMoon);
    a.moonRadius = std::asin(b.moonRadius / toMoon.length());
    a.coneHalfAngle = std::asin(kShadowEarthRadius / L);
    return a;
}

ShadowContactAngles penumbralContactFunction(double t) {
    const Bodies b = bodiesAtTime(t);
    const Vec3d v = b.earth - b.sun;
    const Vec3d apex = b.sun + v / kPenumbraApexRatio;
    const Vec3d toMoon = b.moon - apex;
    ShadowContactAngles a;
    a.coneHalfAngle = std::asin(kShadowEarthRadius / (v - v / kPenumbraApexRatio).length());
    a.separation = v.angle(toMoon);
    a.moonRadius = std::asin(b.moonRadius / toMoon.length());
    return a;
}

EclipseMagnitude lunarEclipseUmbralMagnitude(double t) {
    return magnitudeOf(umbralContactFunction(t));
}

EclipseMagnitude lunarEclipsePenumbralMagnitude(double t) {
    return magnitudeOf(penumbralContactFunction(t));
}

std::optional<LunarEclipse> lunarEclipseAtFullMoon(double tMax) {
    LunarEclipse e;
    e.tMax = tMax;
    e.pMag = lunarEclipsePenumbralMagnitude(tMax).magnitude;
    e.uMag = lunarEclipseUmbralMagnitude(tMax).magnitude;
    if (e.uMag > 1)
        e.type = LunarEclipse::Class::total;
    else if (e.uMag > 0)
        e.type = LunarEclipse::Class::partial;
    else if (e.pMag > 0)
        e.type = LunarEclipse::Class::penumbral;
    else
        return std::nullopt;

    if (e.pMag > 0) e.tP1 = contactTime(penumbralContactFunction, false, tMax - 1.0 / 6.0);
    if (e.uMag > 0) e.tU1 = contactTime(umbralContactFunction, false, tMax - 1.0 / 12.0);
    if (e.uMag > 1) {
        e.tU2 = contactTime(umbralContactFunction, true, tMax - 1.0 / 24.0);
        e.tU3 = contactTime(umbralContactFunction, true, tMax + 1.0 / 24.0);
    }
    if (e.uMag > 0) e.tU4 = contactTime(umbralContactFunction, false, tMax + 1.0 / 12.0);
    if (e.pMag > 0) e.tP4 = contactTime(penumbralContactFunction, false, tMax + 1.0 / 6.0);
    return e;
}

} // namespace orvella
