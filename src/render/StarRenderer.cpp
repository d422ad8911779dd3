#include "render/StarRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "catalog/FixedObjectDatabase.h"
#include "foundation/Fatal.h"
#include "render/GpuGlobals.h"
#include "render/MetalTextures.h"
#include "render/RenderContext.h"

namespace orvella {

namespace {
// The squared-brightness measure (v * v / 4) above which a star also gets bursts.
constexpr float kBurstLevel = 15;
} // namespace

StarRenderer::StarRenderer() {
    double s = mainScreenScale();
    c1_ = float(1 / s);
    c15_ = 1.5f * c1_;
    c3_ = 3 * c1_;
    makePipelines();
}

void StarRenderer::makePipelines() {
    try {
        gpu::FunctionConstantValues constants;
        constants.setBool("redModeFlag", redModeFlag);
        gpu::RenderPipelineDescriptor d;
        d.colorAttachment.pixelFormat = currentColorPixelFormat();
        d.colorAttachment.blendingEnabled = true;
        d.colorAttachment.rgbBlendOperation = gpu::BlendOperation::add;
        d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
        auto function = [&](const char* name, bool withConstants) {
            auto f = withConstants ? metalLibrary().makeFunction(name, constants)
                                   : metalLibrary().makeFunction(name);
            if (!f) fatal(std::string("No shader function ") + name);
            return f;
        };

        d.label = "stars: points";
        d.vertexFunction = function("vertexPoints", false);
        d.fragmentFunction = function("fragmentPoints", true);
        d.colorAttachment.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
        d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::one;
        pointsPipelineState = metalDevice().makeRenderPipelineState(d);

        d.label = "stars: balls";
        d.vertexFunction = function("vertexBalls", false);
        d.fragmentFunction = function("fragmentBalls", true);
        d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
        ballsPipelineState = metalDevice().makeRenderPipelineState(d);

        d.label = "stars: flares";
        d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::one;
        flaresPipelineState = metalDevice().makeRenderPipelineState(d);
    } catch (const gpu::GpuError& e) {
        fatal(e.what());
    }
}

void StarRenderer::addStar(const Vec4f& position, const Vec4f& color, float v, float k) {
    // Only a star bright enough for bursts reads the clock.
    const bool burst = v >= 0 && v * v / 4 > kBurstLevel;
    addStar(position, color, v, k, burst ? FixedObjectDatabase::mediaTime() : 0.0);
}

void StarRenderer::addStar(const Vec4f& p, const Vec4f& c, float v, float k, double t) {
    if (!(v >= 0)) return;
    const float r = c[0], g = c[1], b = c[2], a = c[3];
    const float e = v * v / 4;
    pointVertices.push_back({p, Vec4f(r, g, b, a * std::min(e / c15_, 1.0f))});
    if (e <= c15_) return;
    const float m = std::min(e, 7.5f);
    balls.push_back({p, Vec4f(r, g, b, a * std::min((e - c15_) / (c3_ - c15_), 1.0f)), m * k});
    if (e <= 1) return;
    flares.push_back({p, Vec4f(r, g, b, a * 0.529f * std::min((e - 1) / 14, 1.0f)), 3 * m * k});
    if (e <= kBurstLevel) return;
    const float f = a * std::min((e - kBurstLevel) / 15, 1.0f);
    const double whole = std::floor(t);
    const int i = int(std::fmod(whole, double(kBurstTextureCount)) + (whole < 0 ? kBurstTextureCount : 0)) %
                  kBurstTextureCount;
    const int j = (i + 1) % kBurstTextureCount;
    const float q = float(t - whole);
    const Vec4f tint(r * f, g * f, b * f, 0.0f);
    bursts[std::size_t(i)].push_back({p, Vec4f(tint[0], tint[1], tint[2], 1 - q), 20 * m * k});
    bursts[std::size_t(j)].push_back({p, Vec4f(tint[0], tint[1], tint[2], q), 20 * m * k});
}

void StarRenderer::addDisc(const Vec4f& position, const Vec4f& color, float diameter) {
    if (!(diameter > 0)) return;
    discs.push_back({position, color, diameter});
}

const std::shared_ptr<gpu::Texture>& StarRenderer::discTexture() {
    static const std::shared_ptr<gpu::Texture> texture = [] {
        constexpr int n = 512;
        constexpr double half = n / 2.0;
        std::vector<std::uint8_t> bytes(std::size_t(n) * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Alpha one half on the circle through the square's edge midpoints, over one texel.
                const double d = std::hypot(x + 0.5 - half, y + 0.5 - half);
                const double a = std::clamp(half + 0.5 - d, 0.0, 1.0);
                bytes[(std::size_t(y) * n + std::size_t(x)) * 4 + 3] = std::uint8_t(std::lround(255 * a));
            }
        auto disc = metalDevice().makeTexture(
            gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, n, n, true));
        disc->replaceRegion(0, 0, n, n, 0, 0, bytes.data());
        disc->generateMipmaps();
        return disc;
    }();
    return texture;
}

const std::shared_ptr<gpu::Texture>& StarRenderer::ballTexture() {
    static const auto texture = cachedTextureNamed("PSBall");
    return texture;
}

const std::shared_ptr<gpu::Texture>& StarRenderer::flareTexture() {
    static const auto texture = cachedTextureNamed("PSFlare");
    return texture;
}

const std::array<std::shared_ptr<gpu::Texture>, StarRenderer::kBurstTextureCount>&
StarRenderer::burstTextures() {
    static const std::array<std::shared_ptr<gpu::Texture>, kBurstTextureCount> textures = {
        cachedTextureNamed("PSBurst1"), cachedTextureNamed("PSBurst2"), cachedTextureNamed("PSBurst3")};
    return textures;
}

void StarRenderer::draw(gpu::RenderCommandEncoder& encoder, const Camera& camera) {
    encoder.pushDebugGroup("Stars");
    const Float4x4 m = (camera.metalProjectionMatrix() * camera.viewRotationMatrix()).toFloat4x4();
    gpu::Device& device = encoder.device();

    if (!pointVertices.empty()) {
        if (!pointsPipelineState) fatal("No star points pipeline");
        encoder.setRenderPipelineState(pointsPipelineState);
        encoder.setVertexBuffer(device.makeBuffer(pointVertices.data(), byteLength(pointVertices)), 0, 0);
        encoder.setVertexBytes(&m, sizeof m, 1);
        const Vec4f size(float(kPointSize * mainScreenScale()), 0.0f, 0.0f, 0.0f);
        encoder.setVertexBytes(&size, sizeof size, 2);
        encoder.drawPrimitives(gpu::PrimitiveType::point, 0, int(pointVertices.size()));
    }

    if (!balls.empty() || !discs.empty()) {
        if (!ballsPipelineState) fatal("No star balls pipeline");
        encoder.setRenderPipelineState(ballsPipelineState);
        encoder.setVertexBytes(&m, sizeof m, 2);
        const double s = mainScreenScale();
        const float dx = float(s / camera.screenWidth), dy = float(s / camera.screenHeight);
        const std::array<BallVertex, 4> corners = {{{Vec4f(-dx, -dy, 0.0f, 0.0f), Vec2f(0.0f, 0.0f)},
                                                    {Vec4f(dx, -dy, 0.0f, 0.0f), Vec2f(1.0f, 0.0f)},
                                                    {Vec4f(-dx, dy, 0.0f, 0.0f), Vec2f(0.0f, 1.0f)},
                                                    {Vec4f(dx, dy, 0.0f, 0.0f), Vec2f(1.0f, 1.0f)}}};
        encoder.setVertexBuffer(device.makeBuffer(corners.data(), sizeof corners), 0, 1);
        if (!balls.empty()) {
            encoder.setVertexBuffer(device.makeBuffer(balls.data(), byteLength(balls)), 0, 0);
            encoder.setFragmentTexture(ballTexture(), 0);
            encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(balls.size()));
        }
        // The discs over their balls, under the glow of their flares.
        if (!discs.empty()) {
            encoder.setVertexBuffer(device.makeBuffer(discs.data(), byteLength(discs)), 0, 0);
            encoder.setFragmentTexture(discTexture(), 0);
            encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(discs.size()));
        }

        if (!balls.empty() && !flares.empty()) {
            encoder.setVertexBuffer(device.makeBuffer(flares.data(), byteLength(flares)), 0, 0);
            encoder.setFragmentTexture(flareTexture(), 0);
            if (!flaresPipelineState) fatal("No star flares pipeline");
            encoder.setRenderPipelineState(flaresPipelineState);
            encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(flares.size()));
            for (std::size_t i = 0; i < bursts.size(); ++i) {
                if (bursts[i].empty()) continue;
                encoder.setVertexBuffer(device.makeBuffer(bursts[i].data(), byteLength(bursts[i])), 0, 0);
                encoder.setFragmentTexture(burstTextures()[i], 0);
                encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(bursts[i].size()));
            }
        }
    }

    pointVertices.clear();
    balls.clear();
    flares.clear();
    discs.clear();
    for (auto& queue : bursts)
        queue.clear();
    encoder.popDebugGroup();
}

} // namespace orvella
