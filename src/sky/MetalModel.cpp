#include "sky/MetalModel.h"

#include <mutex>
#include <string>

#include "foundation/Logger.h"

namespace orvella {

namespace {

std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

MetalModel::Factory& installedFactory() {
    static MetalModel::Factory f;
    return f;
}

} // namespace

double MetalModel::boundingRadius(const CelestialObject*, double) const {
    return 0;
}

void MetalModel::draw(const MetalModelDrawArguments&) {
    ORV_LOG_WARNING(std::string("Unimplemented"));
}

void MetalModel::setFactory(Factory factory) {
    std::lock_guard lock(factoryMutex());
    installedFactory() = std::move(factory);
}

bool MetalModel::hasFactory() {
    std::lock_guard lock(factoryMutex());
    return bool(installedFactory());
}

std::shared_ptr<MetalModel> MetalModel::make(const MetalModelCodable& record) {
    Factory factory;
    {
        std::lock_guard lock(factoryMutex());
        factory = installedFactory();
    }
    return factory ? factory(record) : nullptr;
}

} // namespace orvella
