#include "astro/Orbit.h"

#include <limits>

#include "foundation/Localization.h"

namespace orvella {

Vec3d Orbit::positionAtTime(double) const {
    return Vec3d(0, 0, 0);
}

Vec3d Orbit::velocityAtTime(double) const {
    return Vec3d(0, 0, 0);
}

double Orbit::eccentricity() const {
    return std::numeric_limits<double>::quiet_NaN();
}

double Orbit::meanMotion() const {
    return std::numeric_limits<double>::quiet_NaN();
}

std::vector<Orbit::DataField> Orbit::summaryDataFields() const {
    return {DataField{localizedString("Class"), "?"}};
}

ObjectDetailsDelegate::Section Orbit::detailsSectionAtTime(double) const {
    return ObjectDetailsDelegate::Section{};
}

} // namespace orvella
