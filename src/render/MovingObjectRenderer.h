#pragma once
// Planets, moons, comets, asteroids and satellites in the frame: a lit 3D model when the disc is more
// than a point across, a star-like point while the body is bright enough, and its name label. Also the
// label offset below a body and the renderer options of a picture of one body.
//
// Positions are light-years, camera-relative on the GPU; magnitudes carry the body's rendering bonuses.

#include <memory>
#include <optional>

#include "foundation/Vec.h"
#include "gpu/Image.h"
#include "gpu/RenderCommandEncoder.h"
#include "render/Camera.h"
#include "render/RendererOptions.h"
#include "render/StarRenderer.h"

namespace orvella {

class MovingObject;

class MovingObjectRenderer {
public:
    explicit MovingObjectRenderer(std::shared_ptr<StarRenderer> renderer)
        : starRenderer(std::move(renderer)) {}
    // The star batcher the bodies' points go through (the frame's own star renderer).
    std::shared_ptr<StarRenderer> starRenderer;

    // A comet's label sits 10 km below its point, whatever its tail.
    static constexpr double kCometLabelRadius = 1.0570008340246155e-12;
    // Below this many light-years the model's depth range is clamped (1 km).
    static constexpr double kMinimumDepth = 1.0570008340246156e-13;

    // Draws one body: updates it to options.t, culls it, draws its model (reserving its disc against
    // labels when `reserveDisc` is set and the model hides labels), flushes its point at once and places
    // its label.
    static void render(MovingObject& object, gpu::RenderCommandEncoder& encoder, StarRenderer& stars,
                       const Camera& camera, const RendererOptions& options, bool reserveDisc = true);
    // Draws the body's model with the Sun's light and its eclipsers, depth-tested only against itself;
    // nothing without a model. The body (placed at t) and its eclipsers are drawn where they were when
    // the body's light now reaching the camera left it.
    // `redMode` draws it in the red night-vision look.
    static void renderModel(MovingObject& object, gpu::RenderCommandEncoder& encoder, const Camera& camera,
                            double t, float alpha, bool redMode = false);
    // Where the body, placed at t, is drawn for an eye at `eye` (scene position, ly): where it was when
    // the light now reaching the eye left it, as the event searches see it (the Moon by some 20
    // arcseconds behind its place at t, carried with the Earth round the Sun).
    static Vec3d drawnPosition(const MovingObject& object, const Vec3d& eye, double t);
    // How far below the body's centre its label hangs, light-years.
    static double labelRadiusAtTime(MovingObject& object, double t);

    // The shared renderer's options for a picture of one body at t.
    static void setImageOptions(RendererOptions& options, double t);
};

} // namespace orvella
