#include "catalog/CatalogObject.h"

#include <cmath>

#include "catalog/OctreeCamera.h"

namespace orvella {

float CatalogObject::selectionPriority(const OctreeCamera& camera) const {
    double d2 = (position - camera.eye()).lengthSquared();
    return float(luminosityAt1LightYear / d2);
}

float DeepSkyRecord::selectionPriority(const OctreeCamera& camera) const {
    double d2 = (position - camera.eye()).lengthSquared();
    double m = -2.5 * std::log10(luminosityAt1LightYear / d2);
    return float(std::pow(10.0, (m - 3.0) / -2.5));
}

DSOType dsoTypeFromCategory(const std::string& category) {
    if (category.empty()) return DSOType::openClusterAndNebula;
    switch (category[0]) {
    case 'G':
        return DSOType::galaxy;
    case 'L':
        return DSOType::globularCluster;
    case 'O':
        return DSOType::openCluster;
    case 'P':
        return DSOType::planetaryNebula;
    case 'N':
        return DSOType::nebula;
    case 'D':
        return DSOType::darkNebula;
    default:
        return DSOType::openClusterAndNebula;
    }
}

} // namespace orvella
