#pragma once
// The artwork picture of the one constellation the camera looks at, cross-fading over 17 frames when
// the camera turns to another, and fading out below a field of view of 14 degrees (gone at 7). The first
// picture a renderer chooses shows at once, so the sky's first frame is whole.

#include <memory>

#include "foundation/Mat.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"

namespace orvella {

class Constellation;

class ConstellationImageRenderer {
public:
    // Opacity added per frame while a fade runs.
    static constexpr float kFadeStep = 0.06f;

    // Neither reference keeps a constellation alive.
    std::weak_ptr<Constellation> previousConstellation;
    std::weak_ptr<Constellation> currentConstellation;
    // 1 at the start, so that the first frame chooses at once.
    float currentConstellationImageAlpha = 1.0f;

    // Runs the fade, or (once it has completed) chooses the constellation whose position is nearest the
    // camera's forward direction; in screenshot mode the choice shows at full opacity at once.
    void updateCurrentConstellation(const Camera& camera);
    // Chooses and draws the current and the previous artwork with the Textured pipeline. Answers how
    // many pictures it drew at the end of their cross-fade (none while a fade runs).
    int draw(const std::shared_ptr<gpu::RenderPipelineState>& texturedPipeline,
             gpu::RenderCommandEncoder& encoder, const Camera& camera);

    // A cross-fade between two pictures runs: the frames after this one still change the art.
    bool fading() const { return currentConstellationImageAlpha < 1.0f; }

    // clamp((fov - 7 degrees) / 7 degrees, 0, 1).
    static double fieldOfViewFade(double fieldOfView);
    // The camera's perspective (depth -1..1) x its rotation, without its position.
    static Float4x4 artMatrix(const Camera& camera);
    // The constellation whose position is nearest the camera's forward direction, or null when none lies
    // in front of it.
    static std::shared_ptr<Constellation> nearestConstellation(const Camera& camera);

private:
    // A picture was chosen before: the next one cross-fades.
    bool chosen_ = false;
    // True when the picture was drawn.
    bool drawConstellation(gpu::RenderCommandEncoder& encoder, const Float4x4& mvp,
                           const std::shared_ptr<Constellation>& constellation, float opacity);
};

} // namespace orvella
