#pragma once
// The factory of 3D models from their records, and its installation into the object model.

#include <memory>

#include "sky/MetalModel.h"
#include "sky/MetalModelCodable.h"

namespace orvella {

// The model tree of a record: a spheroid, rings, an atmosphere, a comet, or a group of the members that
// give a model. A group without "submodels" gives nothing.
std::shared_ptr<MetalModel> makeMetalModel(const MetalModelCodable& record);

// Makes moving objects built from now on carry models made by makeMetalModel.
void installMetalModelFactory();

} // namespace orvella
