#pragma once
// Galaxies, clusters and nebulae for one frame: the deep-sky catalogue's octree is walked for the
// objects in view and bright enough, and each may get a name label, a realistic picture stretched over
// its true extent and a type symbol that never shrinks below 5 pixels.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "catalog/FixedObjectDatabase.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/Texture.h"
#include "render/Camera.h"
#include "render/RenderContext.h"
#include "render/ShaderTypes.h"
#include "sky/DeepSkyObject.h"

namespace orvella {

namespace DeepSkyObjectRenderer {

// The frame's display options that this pass reads.
struct Options {
    double deepSkyObjectLimitingMagnitude = 9;
    bool deepSkyLabels = true;
    bool deepSkyRealisticImages = true;
    bool deepSkySymbols = true;
    bool redModeFlag = false;
    // Limit the octree's node loading to 1/45 s per pass.
    bool timeout = true;
};

// The object of index 1 is hidden while the camera is within 100,000 light-years (d2 below this).
inline constexpr double kHiddenObjectSquaredDistance = 1e10;
// Symbols are never smaller than this many pixels across the semi-major axis.
inline constexpr double kSymbolPixels = 5;

// Brightness limit of the pass: 10^(-m / 2.5).
double brightnessLimit(double limitingMagnitude);
// Projection x view of a camera copy with near 10 and far 1e12 light-years, divided by the absolute
// value of its bottom-right element (left as it is when that element is 0: the eye at the origin).
Float4x4 passMatrix(const Camera& camera);
// The enlargement of the symbol: max((fov x 5 / screenWidth) / (|A| / sqrt(d2)), 1).
double symbolScale(const Camera& camera, const Vec3f& semiMajorAxis, double d2);
// The picture quad in strip order with the fixed corner colours; the symbol quad uses `k` and `colour`.
std::array<TexturedVertex, 4> pictureVertices(const Vec3d& p, const Vec3f& a, const Vec3f& b);
std::array<TexturedVertex, 4> symbolVertices(const Vec3d& p, const Vec3f& a, const Vec3f& b, double k,
                                             const Vec4f& colour);

// The realistic pictures by texture_code and the symbols by type.
struct TextureTables {
    std::vector<std::shared_ptr<gpu::Texture>> pictures; // an entry may be absent
    std::map<DSOType, std::shared_ptr<gpu::Texture>> symbols;

    // Absent for code 0, a code beyond the table or an absent entry.
    std::shared_ptr<gpu::Texture> picture(std::int64_t textureCode) const;
    std::shared_ptr<gpu::Texture> symbol(DSOType type) const;
};
// Made once on first use: pictures through the texture cache from DeepSkyObject::texture_names() as
// they stand then (an empty name gives none), symbols from the bundle files of
// DeepSkyObject::symbolTextureNames() with mipmaps, origin bottom-left. Missing files are logged once by
// the cache and draw nothing.
const TextureTables& textureTables();

// The pass: nothing without a deep-sky catalogue or its root node.
// True when a time-limited walk left nodes for a later frame.
bool draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, const Options& options);
// The walk of `draw` without drawing and without a time budget: it only loads the catalogue nodes the
// camera sees down to the limiting magnitude. Safe on any thread.
void readAhead(const Camera& camera, double limitingMagnitude);
// One object of the walk, with the pass's camera copy, context and label limit (15 x the brightness
// limit). Objects that are not DeepSkyObject values are left alone.
void drawObject(const ObjectPtr& object, const Camera& camera, const Options& options, RenderContext& context,
                double labelLimit);
// The same with given texture tables.
void drawObject(const ObjectPtr& object, const Camera& camera, const Options& options, RenderContext& context,
                double labelLimit, const TextureTables& tables);

} // namespace DeepSkyObjectRenderer

} // namespace orvella
