#pragma once
// Point-like lights as layered sprites: a small additive point for every star, a soft ball once it is
// bright enough, a large additive flare for brighter ones and an animated burst for the very brightest.
// Callers queue lights during a frame (addStar) and draw the whole batch at once (draw), which empties
// the queues. A light whose true disc is wider than a point (the Sun, a star seen up close) also queues
// that disc (addDisc): a filled circle of the light's angular size, drawn over the light's ball and under
// its flares.
//
// Brightness is v, the magnitudes above the limiting magnitude (v = limit - apparent magnitude; v = 0
// is a star exactly at the limit), and a size factor k >= 1 that grows with the light's angular size.
// Positions are camera-relative light-years.

#include <array>
#include <memory>
#include <vector>

#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"
#include "render/Camera.h"
#include "render/ShaderTypes.h"

namespace orvella {

class StarRenderer {
public:
    static constexpr int kBurstTextureCount = 3;
    // The diameter of a star's point, in screen points.
    static constexpr double kPointSize = 2;

    // Builds the pipelines (for `redModeFlag` false); needs the current colour pixel format. The size
    // thresholds follow the main screen scale at this moment.
    StarRenderer();
    virtual ~StarRenderer() = default;

    std::shared_ptr<gpu::RenderPipelineState> pointsPipelineState; // additive
    std::shared_ptr<gpu::RenderPipelineState> ballsPipelineState;  // alpha blended
    std::shared_ptr<gpu::RenderPipelineState> flaresPipelineState; // additive
    // The red night-vision variant the pipelines were built for.
    bool redModeFlag = false;
    std::vector<PointsVertexIn> pointVertices;
    std::vector<BallInfo> balls;
    std::vector<BallInfo> flares;
    std::vector<BallInfo> discs;
    // One queue per burst texture.
    std::array<std::vector<BallInfo>, kBurstTextureCount> bursts;

    // Builds the three pipelines for `redModeFlag`; a failure stops the program.
    virtual void makePipelines();
    // Queues a light at the current media time (FixedObjectDatabase::mediaTime).
    virtual void addStar(const Vec4f& position, const Vec4f& color, float v, float k);
    // Queues a light with the burst animation at the given media time (seconds).
    void addStar(const Vec4f& position, const Vec4f& color, float v, float k, double mediaTime);
    // Queues a filled disc `diameter` points across (colour alpha included), centred on the position.
    void addDisc(const Vec4f& position, const Vec4f& color, float diameter);
    // Draws every queued light with the camera's rotation (positions are camera-relative) and empties
    // the queues. Flares and bursts are drawn only in a batch that holds at least one ball.
    virtual void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera);

    // The size thresholds: 1 / s, 1.5 / s and 3 / s for the main screen scale s when it was made.
    float c1() const { return c1_; }
    float c15() const { return c15_; }
    float c3() const { return c3_; }

    // "PSBall", "PSFlare" and the burst textures "PSBurst1" to "PSBurst3" (required).
    static const std::shared_ptr<gpu::Texture>& ballTexture();
    static const std::shared_ptr<gpu::Texture>& flareTexture();
    // A white disc filling its square, opaque to its edge, where its alpha falls to one half.
    static const std::shared_ptr<gpu::Texture>& discTexture();
    static const std::array<std::shared_ptr<gpu::Texture>, kBurstTextureCount>& burstTextures();

private:
    float c1_ = 1, c15_ = 1.5f, c3_ = 3;
};

} // namespace orvella
