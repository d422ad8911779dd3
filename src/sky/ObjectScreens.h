#pragma once
// How an object reaches the things higher modules make for it: its details and list screens, its
// thumbnails and rendered pictures. The screens module registers a factory per kind of object ("star",
// "deepSky", "planet", ...) and the renderer an off-screen picture maker; until they do, objects answer
// no screen and no picture.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace orvella {

class CelestialObject;
using CelestialObjectPtr = std::shared_ptr<CelestialObject>;

// A platform view controller, made and shown by the screens module.
class Screen {
public:
    virtual ~Screen() = default;
};
using ScreenPtr = std::shared_ptr<Screen>;

// A picture (thumbnail or rendered image): a file of the bundle, or pixels the renderer made.
struct Picture {
    std::string name;                // resource name, or a description of a rendered picture
    std::optional<std::string> path; // the file, for a bundle picture
    int width = 0, height = 0;       // pixels, for a rendered picture
    std::vector<unsigned char> rgba; // pixels, for a rendered picture
};
using PicturePtr = std::shared_ptr<const Picture>;

// One list row as the object presents it; the list screens turn it into their standard cell.
struct ObjectTableCell {
    std::string text;
    std::string subText;
    PicturePtr picture;
    bool enabled = true;
};

// What the off-screen renderer is asked to draw for an object's picture.
struct RenderRequest {
    Vec2d sizeInPoints;
    Vec3d viewpoint; // light-years
    Vec3d target;    // the object's position
    Vec3d up;
    double fieldOfView = 0; // radians
    double julianDate = 0;
    double starLimitingMagnitude = 0; // a sky object: its magnitude + 12; a moving body: 2
    double zNear = 1, zFar = 1e4;
    // Whether the frame keeps to the renderer's time budget, and whether bodies are named in it: a sky
    // object's picture has no budget and names the bodies; a moving body's keeps the budget, unnamed.
    bool timeout = true;
    bool planetLabels = false;
    // The catalogue star the picture is of, drawn `subjectScale` times its sprite's size; -1 for none.
    std::int64_t subjectStar = -1;
    double subjectScale = 1;
};

// The field of view and the distance of a picture of a body whose size is unknown (no radius, no model):
// 10 degrees from 10,000 km.
inline constexpr double kFallbackPictureField = 0.17453292519943295;
inline constexpr double kFallbackPictureDistance = 1.0570008340246156e-9;

class ObjectScreens {
public:
    using DetailsFactory = std::function<ScreenPtr(const CelestialObjectPtr&)>;
    using ListFactory = std::function<ScreenPtr(const std::vector<CelestialObjectPtr>&)>;
    using PictureRenderer = std::function<PicturePtr(const RenderRequest&)>;

    static void setDetailsFactory(const std::string& kind, DetailsFactory factory);
    static void setListFactory(const std::string& kind, ListFactory factory);
    // Nothing when no factory is registered for the kind.
    static ScreenPtr detailsScreen(const std::string& kind, const CelestialObjectPtr& object);
    static ScreenPtr listScreen(const std::string& kind, const std::vector<CelestialObjectPtr>& objects);

    static void setPictureRenderer(PictureRenderer renderer);
    // The installed renderer (so a caller can wrap it); empty when none.
    static PictureRenderer pictureRenderer();
    // Nothing without a renderer, or when it makes no picture.
    static PicturePtr renderPicture(const RenderRequest& request);

    // Forgets every registration (tests).
    static void reset();
};

} // namespace orvella
