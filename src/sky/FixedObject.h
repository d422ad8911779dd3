#pragma once
// A sky object that keeps its place in the scene over the times the program shows: stars, deep-sky
// objects and exoplanets. Its place and brightness are those of a catalogue record (CatalogObject): the
// fields the octree walk and the renderer read. A kind made by a catalogue derives from its record type
// and from FixedObject and hands its record to this constructor, so the catalogue, the walk and the
// object model share one set of fields; a plain FixedObject owns a record of its own.
//
// Brightness is a flux on the magnitude scale (flux 1 is magnitude 0): the flux seen from one light-year,
// and the flux seen from the solar system.

#include <memory>

#include "catalog/CatalogObject.h"
#include "sky/CelestialObject.h"

namespace orvella {

class FixedObject : public CelestialObject {
public:
    // 10 parsecs squared, in light-years squared: the distance of absolute magnitudes.
    static constexpr double kTenParsecsSquared = 1063.7797628258138;

    // Position zero and both luminosities 0, in a record of its own.
    FixedObject();
    // The fields live in `record`, which must outlive this object (a subobject of the same object).
    explicit FixedObject(CatalogObject& record);
    FixedObject(const FixedObject&) = delete;
    FixedObject& operator=(const FixedObject&) = delete;

    // ---- the stored fields ----
    const Vec3d& _position() const { return record_->position; }
    void set_position(const Vec3d& p) { record_->position = p; }
    double luminosityAt1LightYear() const { return record_->luminosityAt1LightYear; }
    void setLuminosityAt1LightYear(double flux) { record_->luminosityAt1LightYear = flux; }
    double apparentLuminosity() const { return record_->apparentLuminosity; }
    void setApparentLuminosity(double flux) { record_->apparentLuminosity = flux; }
    CatalogObject& catalogRecord() { return *record_; }
    const CatalogObject& catalogRecord() const { return *record_; }

    // Radius in light-years.
    virtual float radius() const { return 0; }

    MetaData& metaData() override { return record_->metaData; }
    Vec3d position() const override { return record_->position; }
    std::shared_ptr<const AstroObject> illuminator() const override { return shared_from_this(); }
    Vec3d positionAtTime(double) const override { return record_->position; }
    // -2.5 log10(L1 / (10 pc)^2).
    double absoluteMagnitude() const override;
    // -2.5 log10(L1 / d^2), d the distance from the observer in light-years.
    double apparentMagnitudeFrom(const Vec3d& observer) const override;
    // apparentMagnitudeFrom; the date does not matter.
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) const override;

private:
    std::unique_ptr<CatalogObject> own_;
    CatalogObject* record_;
};

} // namespace orvella
