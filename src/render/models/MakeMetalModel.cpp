#include "render/models/MakeMetalModel.h"

#include "render/models/MetalAtmosphere.h"
#include "render/models/MetalComet.h"
#include "render/models/MetalModelGroup.h"
#include "render/models/MetalRings.h"
#include "render/models/MetalSpheroid.h"

namespace orvella {

std::shared_ptr<MetalModel> makeMetalModel(const MetalModelCodable& record) {
    using Type = MetalModelCodable::ModelType;
    switch (record.type) {
    case Type::spheroid:
        return makeMetalSpheroid(record);
    case Type::rings:
        return std::make_shared<MetalRings>(record);
    case Type::atmosphere:
        return std::make_shared<MetalAtmosphere>(record);
    case Type::comet:
        return std::make_shared<MetalComet>();
    case Type::group: {
        if (!record.submodels) return nullptr;
        auto group = std::make_shared<MetalModelGroup>();
        for (const auto& member : *record.submodels)
            if (auto m = makeMetalModel(member)) group->submodels.push_back(std::move(m));
        return group;
    }
    }
    return nullptr;
}

void installMetalModelFactory() {
    MetalModel::setFactory(makeMetalModel);
}

} // namespace orvella
