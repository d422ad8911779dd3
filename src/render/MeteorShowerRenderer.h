#pragma once
// The radiants of the meteor showers active on the frame's date: a 48-point sprite at each radiant
// that is in view ("meteorShowerStrong" above a zenithal hourly rate of 30, else "meteorShowerWeak"),
// tinted with the meteor-shower colour. Only the camera's orientation counts: radiants are directions.

#include <memory>
#include <optional>

#include "foundation/Mat.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"

namespace orvella {

class MeteorShower;

namespace MeteorShowerRenderer {

// The sprite centre of a radiant direction in screen points, or nothing when it is behind the eye or
// outside the view.
std::optional<Vec2d> radiantPoint(const Camera& camera, const Vec3d& direction);
// Whether the shower uses the strong sprite.
bool isStrong(const MeteorShower& shower);

// Draws the radiants of MeteorShower::meteorShowers() active at the Julian date with the Textured
// pipeline. A sprite whose texture is missing from the bundle is left out (the cache logs it once).
void draw(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
          gpu::RenderCommandEncoder& encoder, const Camera& camera, double julianDate);

} // namespace MeteorShowerRenderer

} // namespace orvella
