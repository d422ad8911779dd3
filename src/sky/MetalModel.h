#pragma once
// A body's 3D model as the object model sees it: how far its drawing reaches around the body, whether
// its disc hides labels, and the drawing itself. The renderer defines the kinds (spheroid, rings,
// atmosphere, comet, group), the arguments of a draw, and installs the factory that turns a model
// record into a model; without a factory no body has a model.

#include <functional>
#include <memory>

#include "sky/MetalModelCodable.h"

namespace orvella {

class CelestialObject;
// Encoder, camera, orientation, lights, eclipsers, object, position and fade of one draw (renderer).
struct MetalModelDrawArguments;

class MetalModel {
public:
    virtual ~MetalModel() = default;

    // Radius (light-years) of a sphere about the object's position that holds everything the model
    // draws for the object at the Julian date. The object may be absent.
    virtual double boundingRadius(const CelestialObject* object, double julianDate) const;
    // Whether the drawn disc hides labels behind it.
    virtual bool occludesLabels() const { return true; }
    // Kinds that do not draw log the warning "Unimplemented".
    virtual void draw(const MetalModelDrawArguments& arguments);

    using Factory = std::function<std::shared_ptr<MetalModel>(const MetalModelCodable&)>;
    // Installed by the renderer at start-up.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // The model of a record, or nothing: the record gives none, or no factory is installed.
    static std::shared_ptr<MetalModel> make(const MetalModelCodable& record);
};

} // namespace orvella
