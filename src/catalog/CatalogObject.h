#pragma once
// The plain records the catalogue databases make from their rows: one star or deep-sky object with what
// the octree walk and the renderer need on every frame. The object model wraps them in its own types;
// names and descriptions are read from the catalogue on demand, not stored here.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Vec.h"

namespace orvella {

class OctreeCamera;

class CatalogObject {
public:
    virtual ~CatalogObject() = default;

    // The catalogue's object_id.
    std::int64_t index = 0;
    // Light-years, Sun at the origin, J2000 equatorial axes.
    Vec3d position;
    // Luminosity seen from one light-year, and seen from the Sun.
    double luminosityAt1LightYear = 0;
    double apparentLuminosity = 0;
    // Radius in light-years (0 when the catalogue gives none).
    float radius_ = 0;

    // Values other parts attach to the object (the sprite loader stores "sprite").
    std::map<std::string, std::any> metaData;

    virtual float radius() const { return radius_; }
    virtual bool isStar() const { return false; }
    // The object's weight for a tap: larger wins. The base gives its brightness seen from the camera.
    virtual float selectionPriority(const OctreeCamera& camera) const;
};

class StarRecord : public CatalogObject {
public:
    bool distanceIsMeaningful = false;
    Vec3f color;
    std::optional<std::string> spectralClass;
    double bv = 0;

    bool isStar() const override { return true; }
};

// Kind of a deep-sky object, from the first letter of the catalogue's object_category.
enum class DSOType : std::uint8_t {
    globularCluster = 0,
    openCluster = 1,
    openClusterAndNebula = 2,
    planetaryNebula = 3,
    galaxy = 4,
    nebula = 5,
    darkNebula = 6,
};

DSOType dsoTypeFromCategory(const std::string& category);

class DeepSkyRecord : public CatalogObject {
public:
    std::optional<std::string> classification;
    DSOType dsoType = DSOType::galaxy;
    Vec3f semiMajorAxis;
    Vec3f semiMinorAxis;
    std::int64_t textureCode = 0;
    bool validDistance = false;

    // Counts three magnitudes brighter than a star of the same apparent brightness.
    float selectionPriority(const OctreeCamera& camera) const override;
};

} // namespace orvella
