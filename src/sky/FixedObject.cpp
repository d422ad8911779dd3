#include "sky/FixedObject.h"

#include <cmath>

namespace orvella {

FixedObject::FixedObject() : own_(std::make_unique<CatalogObject>()), record_(own_.get()) {}

FixedObject::FixedObject(CatalogObject& record) : record_(&record) {}

double FixedObject::absoluteMagnitude() const {
    return -2.5 * std::log10(luminosityAt1LightYear() / kTenParsecsSquared);
}

double FixedObject::apparentMagnitudeFrom(const Vec3d& observer) const {
    double d2 = (observer - _position()).lengthSquared();
    return -2.5 * std::log10(luminosityAt1LightYear() / d2);
}

double FixedObject::apparentMagnitudeAtTime(const Vec3d& observer, double) const {
    return apparentMagnitudeFrom(observer);
}

} // namespace orvella
