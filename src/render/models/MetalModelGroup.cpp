#include "render/models/MetalModelGroup.h"

#include <algorithm>

namespace orvella {

double MetalModelGroup::boundingRadius(const CelestialObject* object, double julianDate) const {
    double r = 0;
    for (const auto& m : submodels)
        r = std::max(r, m->boundingRadius(object, julianDate));
    return r;
}

void MetalModelGroup::draw(const MetalModelDrawArguments& arguments) {
    for (const auto& m : submodels)
        m->draw(arguments);
}

} // namespace orvella
