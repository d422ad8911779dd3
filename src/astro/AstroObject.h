#pragma once
// What the astronomy engine needs of a sky object. The object model (a higher module) implements it;
// the engine holds bodies through this interface (an observer's parent body, eclipsers, illuminators).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Mat.h"
#include "foundation/Vec.h"

namespace orvella {

class Rotator;

class AstroObject : public std::enable_shared_from_this<AstroObject> {
public:
    virtual ~AstroObject() = default;

    // Scene position in light-years, heliocentric, on J2000 equatorial axes. Moving objects also store
    // it as their current position.
    virtual Vec3d positionAtTime(double julianDate) const = 0;
    virtual std::optional<std::string> uniqueId() const = 0;
    virtual std::string description() const = 0;

    // Apparent magnitude seen from an observer position (light-years) at t; 99 means no magnitude.
    virtual double apparentMagnitudeAtTime(const Vec3d& /*observer*/, double /*t*/) const { return 99.0; }
    // The object that lights this one (the Sun for the solar system; stars light themselves).
    virtual std::shared_ptr<const AstroObject> illuminator() const { return nullptr; }
    // The body's rotation model, if it has one.
    virtual std::shared_ptr<const Rotator> rotator() const { return nullptr; }
    // The body's three radii in light-years on the diagonal; nothing for a body without radii.
    virtual std::optional<Mat3d> shapeMatrix() const { return std::nullopt; }
    virtual std::optional<Vec3d> radii() const { return std::nullopt; }
    // Position and velocity relative to the parent body (AU, AU per day); zero for fixed objects.
    virtual Vec3d orbitalPositionAtTime(double /*t*/) const { return Vec3d(); }
    virtual Vec3d orbitalVelocityAtTime(double /*t*/) const { return Vec3d(); }
    // The first body whose shadow holds this one at t, or nothing.
    virtual std::shared_ptr<AstroObject> eclipserAtTime(double /*t*/) const { return nullptr; }
    // (1 + cos of the phase angle) / 2 seen from the observer (light-years) at t; 0 without illuminator.
    virtual double illuminatedFractionFrom(const Vec3d& /*observer*/, double /*t*/) const { return 0.0; }

    // Rows: the along-track unit vector (velocity with its radial part removed), the orbit normal
    // r x t, and the radial unit vector.
    Mat3d orbitalFrameAtTime(double t) const;

    // The inverse of the transpose of the inverse of the shape matrix (numerically its transpose);
    // the identity without one.
    Mat3d surfaceMatrix() const;
};

// The bodies the engine looks up: registered by the object model as it loads them.
std::shared_ptr<AstroObject> homePlanet();
void setHomePlanet(std::shared_ptr<AstroObject> planet);
// The Earth's Moon (the first body of the moons list).
std::shared_ptr<AstroObject> theMoon();
void setTheMoon(std::shared_ptr<AstroObject> moon);
// The Sun (object 0 of the star catalogue).
std::shared_ptr<AstroObject> theSun();
void setTheSun(std::shared_ptr<AstroObject> sun);

// Finds any sky object by its unique id ("t..." ids are satellites); the object model installs it.
using ObjectLookup = std::function<std::shared_ptr<AstroObject>(const std::string&)>;
std::shared_ptr<AstroObject> findByUniqueId(const std::string& id);
void setObjectLookup(ObjectLookup lookup);

} // namespace orvella
