#pragma once
// What the astronomy engine needs of a sky object. The object model (a higher module) implements it;
// the engine holds bodies through this interface (an observer's parent body, eclipsers, illuminators).

#include <memory>
#include <optional>
#include <string>

#include "foundation/Mat.h"
#include "foundation/Vec.h"

namespace orvella {

class Rotator;

class AstroObject {
public:
    virtual ~AstroObject() = default;

    // Scene position in light-years, heliocentric, on J2000 equatorial axes.
    virtual Vec3d positionAtTime(double julianDate) = 0;
    virtual std::optional<std::string> uniqueId() const = 0;
    virtual std::string description() const = 0;

    // The body's rotation model, if it has one.
    virtual std::shared_ptr<const Rotator> rotator() const { return nullptr; }
    // The body's three radii in light-years on the diagonal; nothing for a body without radii.
    virtual std::optional<Mat3d> shapeMatrix() const { return std::nullopt; }

    // The inverse of the transpose of the inverse of the shape matrix (numerically its transpose);
    // the identity without one.
    Mat3d surfaceMatrix() const;
};

// The observer's home planet (the Earth), registered by the object model when the planets are loaded.
std::shared_ptr<AstroObject> homePlanet();
void setHomePlanet(std::shared_ptr<AstroObject> planet);

} // namespace orvella
