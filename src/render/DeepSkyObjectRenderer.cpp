#include "render/DeepSkyObjectRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/LabelStyles.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/LabelRenderer.h"
#include "render/MetalTextures.h"

namespace orvella::DeepSkyObjectRenderer {

namespace {
constexpr const char* kPipelineKey = "imagePipelineState()";

Vec4f corner(const Vec3d& p, const Vec3f& a, const Vec3f& b, double sa, double sb) {
    return Vec4f(float(p[0] + sa * a[0] + sb * b[0]), float(p[1] + sa * a[1] + sb * b[1]),
                 float(p[2] + sa * a[2] + sb * b[2]), 1.0f);
}

std::array<TexturedVertex, 4> quad(const Vec3d& p, const Vec3f& a, const Vec3f& b, double k,
                                   const std::array<Vec4f, 4>& colours) {
    const double signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const Vec2f uvs[4] = {Vec2f(0, 0), Vec2f(0, 1), Vec2f(1, 0), Vec2f(1, 1)};
    std::array<TexturedVertex, 4> v;
    for (int i = 0; i < 4; ++i) {
        v[i].position = corner(p, a, b, k * signs[i][0], k * signs[i][1]);
        v[i].color = colours[i];
        v[i].uv = uvs[i];
    }
    return v;
}

const Vec4f& symbolColour() {
    static const Vec4f colour = StyleColors::deepSkySymbolColor();
    return colour;
}

void drawQuad(RenderContext& context, const std::array<TexturedVertex, 4>& vertices,
              const std::shared_ptr<gpu::Texture>& texture) {
    auto buffer = context.device->makeBuffer(vertices.data(), sizeof(TexturedVertex) * vertices.size());
    if (!buffer) return;
    gpu::RenderCommandEncoder& encoder = *context.encoder;
    encoder.setRenderPipelineState(context.pipelineState(kPipelineKey));
    encoder.setVertexBuffer(buffer, 0, 0);
    encoder.setVertexBytes(&context.matrix, sizeof context.matrix, 1);
    encoder.setFragmentTexture(texture, 0);
    encoder.drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
}
} // namespace

double brightnessLimit(double limitingMagnitude) {
    return std::pow(10.0, -limitingMagnitude / 2.5);
}

Float4x4 passMatrix(const Camera& camera) {
    Camera c = camera;
    c.zNear = 10;
    c.zFar = 1e12;
    c.needsUpdate = true;
    c.updateMatrices();
    const Mat4d m = c.projectionMatrix() * c.viewMatrix();
    // A pure rescaling of the homogeneous matrix that keeps its entries in single-precision range. The
    // element is 0 when the eye sits exactly at the origin; the matrix is used as it is then.
    const double scale = std::abs(m.at(3, 3));
    return (scale > 0 && std::isfinite(scale) ? m.dividedBy(scale) : m).toFloat4x4();
}

double symbolScale(const Camera& camera, const Vec3f& semiMajorAxis, double d2) {
    const double pixelAngle = camera.fieldOfView * kSymbolPixels / camera.screenWidth;
    const double extent = double(semiMajorAxis.length()) / std::sqrt(d2);
    return std::max(pixelAngle / extent, 1.0);
}

std::array<TexturedVertex, 4> pictureVertices(const Vec3d& p, const Vec3f& a, const Vec3f& b) {
    const Vec4f c0(0.75f, 0.5f, 0.25f, 1.0f), c1(0.25f, 0.75f, 0.5f, 1.0f), c2(0.5f, 0.25f, 0.75f, 1.0f);
    return quad(p, a, b, 1.0, {c0, c1, c2, c0});
}

std::array<TexturedVertex, 4> symbolVertices(const Vec3d& p, const Vec3f& a, const Vec3f& b, double k,
                                             const Vec4f& colour) {
    return quad(p, a, b, k, {colour, colour, colour, colour});
}

std::shared_ptr<gpu::Texture> TextureTables::picture(std::int64_t textureCode) const {
    if (textureCode <= 0 || textureCode >= std::int64_t(pictures.size())) return nullptr;
    return pictures[std::size_t(textureCode)];
}

std::shared_ptr<gpu::Texture> TextureTables::symbol(DSOType type) const {
    auto it = symbols.find(type);
    return it == symbols.end() ? nullptr : it->second;
}

const TextureTables& textureTables() {
    static const TextureTables tables = [] {
        TextureTables t;
        for (const std::string& name : DeepSkyObject::texture_names())
            t.pictures.push_back(name.empty() ? nullptr : cachedTexture(name));
        gpu::TextureLoaderOptions options;
        options.generateMipmaps = true;
        options.originBottomLeft = true;
        for (const auto& [type, file] : DeepSkyObject::symbolTextureNames()) {
            const std::string name = file;
            t.symbols[type] =
                textureCache().objectForKey(name, [&] { return loadTextureFromURL({}, name, options); });
        }
        return t;
    }();
    return tables;
}

void drawObject(const ObjectPtr& object, const Camera& camera, const Options& options, RenderContext& context,
                double labelLimit) {
    drawObject(object, camera, options, context, labelLimit, textureTables());
}

void drawObject(const ObjectPtr& object, const Camera& camera, const Options& options, RenderContext& context,
                double labelLimit, const TextureTables& tables) {
    auto* dso = dynamic_cast<DeepSkyObject*>(object.get());
    if (!dso) return;
    const Vec3d p = dso->DeepSkyRecord::position;
    const double d2 = (p - camera.position).lengthSquared();
    if (dso->DeepSkyRecord::index == 1 && d2 < kHiddenObjectSquaredDistance) return;
    const double b = dso->DeepSkyRecord::luminosityAt1LightYear / d2;

    if (options.deepSkyLabels && b > labelLimit) {
        const Vec3d below = p - camera.up * (0.5 * double(dso->_radius()));
        const Vec2d q = camera.project(below) / camera.scaleFactor;
        ClutterPrevention::addBelowCenter(q, attributedText(dso->tableText(), Styles::deepSkyLabelStyle()),
                                          float(b / labelLimit));
    }
    if (options.deepSkyRealisticImages && dso->texture_code() > 0) {
        if (auto picture = tables.picture(dso->texture_code()))
            drawQuad(context, pictureVertices(p, dso->semiMajorAxis, dso->semiMinorAxis), picture);
    }
    if (options.deepSkySymbols) {
        if (auto symbol = tables.symbol(dso->dsoType)) {
            const double k = symbolScale(camera, dso->semiMajorAxis, d2);
            drawQuad(context, symbolVertices(p, dso->semiMajorAxis, dso->semiMinorAxis, k, symbolColour()),
                     symbol);
        }
    }
}

namespace {
Camera walkCamera(const Camera& camera) {
    Camera c = camera;
    c.zNear = 10;
    c.zFar = 1e12;
    c.needsUpdate = true;
    c.updateMatrices();
    return c;
}
} // namespace

void readAhead(const Camera& camera, double limitingMagnitude) {
    auto database = deepSkyObjectDatabase();
    if (!database) return;
    const Camera c = walkCamera(camera);
    if (NodePtr root = database->getNode(1, false))
        database->visitVisibleDeepSkyObjects(c.frustumPlaneNormals(), false, *root, c.position,
                                             brightnessLimit(limitingMagnitude), [](const ObjectPtr&) {});
}

bool draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, const Options& options) {
    encoder.pushDebugGroup("Deep Sky Objects");
    Camera c = walkCamera(camera);
    RenderContext context(&encoder, passMatrix(c));
    context.setRedModeFlag(options.redModeFlag);

    const double limit = brightnessLimit(options.deepSkyObjectLimitingMagnitude);
    const double labelLimit = 15 * limit;
    bool left = false;
    if (auto database = deepSkyObjectDatabase()) {
        database->blockTimeStart = 0;
        database->forgetNodesLeft();
        if (NodePtr root = database->getNode(1, options.timeout)) {
            database->visitVisibleDeepSkyObjects(
                c.frustumPlaneNormals(), options.timeout, *root, c.position, limit,
                [&](const ObjectPtr& object) { drawObject(object, c, options, context, labelLimit); });
        }
        left = database->leftNodesForLater();
    }
    encoder.popDebugGroup();
    return left;
}

} // namespace orvella::DeepSkyObjectRenderer
