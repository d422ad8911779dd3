#pragma once
// A list of models drawn as one (a body with its rings or atmosphere), in record order.

#include <memory>
#include <vector>

#include "sky/MetalModel.h"

namespace orvella {

class MetalModelGroup : public MetalModel {
public:
    std::vector<std::shared_ptr<MetalModel>> submodels;

    // The largest of the members' values; 0 for an empty group.
    double boundingRadius(const CelestialObject* object, double julianDate) const override;
    // Each member in turn with the same arguments.
    void draw(const MetalModelDrawArguments& arguments) override;
};

} // namespace orvella
