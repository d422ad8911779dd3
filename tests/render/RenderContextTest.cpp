/*
 * Exercises the shared rendering helpers: the pixel-to-clip matrix, line segment packing,
 * RenderContext's per-name pipeline cache and its red-mode reset, the shader library and depth
 * states, MetalView touch forwarding, and the general lighting shader. Most GPU tests encode one
 * pass into a small RenderTarget, commit it and read the pixels back. Results are then compared as
 * 8-bit channel values, with rows counted from the top. The buffer slots given to setVertexBytes
 * and setFragmentBytes must match what each shader reads, and they differ between pipelines.
 */
#include <gtest/gtest.h>

#include "RenderSupport.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/MetalTextures.h"
#include "render/MetalView.h"
#include "render/ShaderLibrary.h"

using namespace orvella;

namespace {

// Draws one horizontal green segment at y = 40, from x = 8 to x = 56, in pixel coordinates on a
// black 64 x 64 target, and returns the pixels read back.
gpu::Image drawLine(bool redMode, float width) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 64, 64);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    RenderContext context(encoder.get(), 64, 64);
    std::vector<LineSegment> segments = {{Vec4f(8.0f, 40.0f, 0.0f, 1.0f), Vec4f(56.0f, 40.0f, 0.0f, 1.0f)}};
    LineUniforms uniforms;
    uniforms.viewportSize = context.viewportSize;
    uniforms.lineWidth = width;
    uniforms.color = Vec4f(0.0f, 1.0f, 0.0f, 1.0f);
    encoder->setRenderPipelineState(makeLinesPipelineState(redMode));
    // The lines pipeline reads the matrix from slot 0, segments from slot 1 and uniforms from slot
    // 2. It draws a four-vertex strip per instance, one instance per segment.
    encoder->setVertexBytes(&context.matrix, sizeof context.matrix, 0);
    encoder->setVertexBuffer(device.makeBuffer(segments.data(), byteLength(segments)), 0, 1);
    encoder->setVertexBytes(&uniforms, sizeof uniforms, 2);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4, int(segments.size()));
    encoder->endEncoding();
    commands->commit();
    return target.readPixels();
}

// Returns channel c (0 red, 1 green, 2 blue) of the pixel at column x, row y counted from the top.
int channel(const gpu::Image& image, int x, int y, int c) {
    return image.pixel(x, y)[c];
}

} // namespace

TEST(RenderContext, PixelOrthographicMatrixMapsPointsToClipSpace) {
    Mat4d m = Mat4d::fromFloat4x4(pixelOrthographicMatrix(400, 300));
    // Worked: (200, 150) is the middle of 400 x 300 and maps to the clip origin, while pixel (0,
    // 0) maps to (-1, -1). So y grows upward and z is fixed at 0.5.
    Vec4d centre = m.transform(Vec4d(200, 150, 0, 1));
    Vec4d corner = m.transform(Vec4d(0, 0, 0, 1));
    // Single precision: exact to float rounding.
    EXPECT_LT((centre - Vec4d(0, 0, 0.5, 1)).length(), 1e-7);
    EXPECT_LT((corner - Vec4d(-1, -1, 0.5, 1)).length(), 1e-7);
}

TEST(RenderContext, BoundaryVerticesBecomeSegments) {
    // Values 0..35 make it easy to see which float lands in which field.
    std::vector<float> vertices(36);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = float(i);
    auto segments = lineSegmentsFromVertices(vertices);
    ASSERT_EQ(segments.size(), 6u);
    // Each group of six floats is one segment, start xyz then end xyz, with w set to 1. Segment 1
    // therefore takes floats 6..11.
    EXPECT_EQ(segments[1].start, Vec4f(6.0f, 7.0f, 8.0f, 1.0f));
    EXPECT_EQ(segments[1].end, Vec4f(9.0f, 10.0f, 11.0f, 1.0f));
    // Six segments of two 16-byte Vec4f each: 6 * 32 = 192.
    EXPECT_EQ(byteLength(segments), 192u);
    // A length that is not a multiple of six is expected to abort with that message.
    EXPECT_DEATH(lineSegmentsFromVertices(std::vector<float>(7)), "multiple of six");
}

TEST(RenderContext, RedModeChangeDropsStoredPipelines) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 4, 4);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor());
    // Built from a matrix only, so the viewport size stays zero; the device is taken from the
    // shared test device.
    RenderContext context(encoder.get(), Float4x4());
    EXPECT_EQ(context.viewportSize, Vec2f(0.0f, 0.0f));
    EXPECT_EQ(context.device, &device);
    auto first = context.pipelineState("imagePipelineState()");
    EXPECT_EQ(context.pipelineState("imagePipelineState()"), first);
    // Setting the flag to its current value keeps the cached pipeline. Changing it empties the
    // cache, so the next lookup builds a new state.
    context.setRedModeFlag(false);
    EXPECT_EQ(context.pipelineStates.size(), 1u);
    context.setRedModeFlag(true);
    EXPECT_TRUE(context.pipelineStates.empty());
    EXPECT_NE(context.pipelineState("imagePipelineState()"), first);
    encoder->endEncoding();
    commands->commit();
}

// A width of 4 around y = 40 covers rows 38..41 from the bottom and no row outside them. The
// segment does not extend past its ends, so x = 4 and x = 60 stay black.
TEST(SharedPipelines, LinesAreLineWidthPointsWideAndRedModeIsRedOnly) {
    gpu::Image image = drawLine(false, 4);
    // Rows 38..41 from the bottom are rows 22..25 from the top.
    for (int y = 22; y <= 25; ++y)
        EXPECT_EQ(channel(image, 32, y, 1), 255) << y;
    EXPECT_EQ(channel(image, 32, 21, 1), 0);
    EXPECT_EQ(channel(image, 32, 26, 1), 0);
    EXPECT_EQ(channel(image, 4, 23, 1), 0);  // before the start
    EXPECT_EQ(channel(image, 60, 23, 1), 0); // after the end

    // In red mode the green line comes out in red only. A width of 2 covers rows 39..40 from the
    // bottom, so row 21 from the top, which is row 42 from the bottom, stays dark.
    gpu::Image red = drawLine(true, 2);
    EXPECT_GT(channel(red, 32, 23, 0), 100);
    EXPECT_EQ(channel(red, 32, 23, 1), 0);
    EXPECT_EQ(channel(red, 32, 23, 2), 0);
    EXPECT_EQ(channel(red, 32, 21, 0), 0);
}

TEST(SharedPipelines, EveryShaderPairCompilesInBothModes) {
    auto& device = test::renderDevice();
    const std::pair<const char*, const char*> pairs[] = {{"vertexPoints", "fragmentPoints"},
                                                         {"vertexBalls", "fragmentBalls"},
                                                         {"vertexLines", "fragmentLines"},
                                                         {"vertexTextured", "fragmentTextured"}};
    // Every pair must build with the red-mode function constant both off and on, against the
    // current colour format and a 32-bit float depth buffer.
    for (auto [vertex, fragment] : pairs) {
        for (bool red : {false, true}) {
            gpu::FunctionConstantValues constants;
            constants.setBool("redModeFlag", red);
            gpu::RenderPipelineDescriptor d;
            d.vertexFunction = metalLibrary().makeFunction(vertex);
            d.fragmentFunction = metalLibrary().makeFunction(fragment, constants);
            d.colorAttachment.pixelFormat = currentColorPixelFormat();
            d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
            EXPECT_NO_THROW(device.makeRenderPipelineState(d)) << vertex;
        }
    }
}

TEST(SharedPipelines, TexturedQuadShowsTheBallSprite) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 32, 32);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    RenderContext context(encoder.get(), 32, 32);
    Vec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    // A quad covering the whole 32 x 32 target, with texture coordinates spanning 0..1, so the
    // sprite fills it once.
    std::array<TexturedVertex, 4> quad = {{{Vec4f(0.0f, 0.0f, 0.0f, 1.0f), white, Vec2f(0.0f, 0.0f)},
                                           {Vec4f(32.0f, 0.0f, 0.0f, 1.0f), white, Vec2f(1.0f, 0.0f)},
                                           {Vec4f(0.0f, 32.0f, 0.0f, 1.0f), white, Vec2f(0.0f, 1.0f)},
                                           {Vec4f(32.0f, 32.0f, 0.0f, 1.0f), white, Vec2f(1.0f, 1.0f)}}};
    encoder->setRenderPipelineState(context.pipelineState("imagePipelineState()"));
    encoder->setVertexBytes(quad.data(), sizeof quad, 0);
    // In the image pipeline the matrix goes to slot 1 and the vertices to slot 0, unlike the lines
    // pipeline.
    encoder->setVertexBytes(&context.matrix, sizeof context.matrix, 1);
    encoder->setFragmentTexture(cachedTextureNamed("PSBall"), 0);
    encoder->drawPrimitives(gpu::PrimitiveType::triangleStrip, 0, 4);
    encoder->endEncoding();
    commands->commit();
    gpu::Image image = target.readPixels();
    EXPECT_GT(channel(image, 16, 16, 0), 200);                            // bright centre
    EXPECT_LT(channel(image, 1, 1, 0), 5);                                // dark corner
    // Pixels mirrored about the centre should match to within 20, which checks that the sprite is
    // round.
    EXPECT_NEAR(channel(image, 8, 16, 0), channel(image, 23, 16, 0), 20); // round: mirror pixels
    EXPECT_NEAR(channel(image, 16, 8, 0), channel(image, 16, 23, 0), 20);
}

TEST(SharedPipelines, ClearDepthResetsDepthAndKeepsColour) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 16, 16);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto desc = target.passDescriptor({0.25, 0.5, 0.75, 1});
    // Clearing depth to 0.3 makes the later reads of 1.0 prove that clearDepth itself rewrote the
    // whole depth buffer.
    desc.depthAttachment.clearDepth = 0.3;
    auto encoder = commands->makeRenderCommandEncoder(desc);
    clearDepth(encoder.get());
    encoder->endEncoding();
    commands->commit();
    EXPECT_FLOAT_EQ(target.depthAt(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(target.depthAt(15, 15), 1.0f);
    gpu::Image image = target.readPixels();
    const auto* p = image.pixel(8, 8);
    // Colour is untouched: 0.25 * 255 rounds to 64 and 0.75 * 255 rounds to 191.
    EXPECT_EQ(int(p[0]), 64);
    EXPECT_EQ(int(p[2]), 191);
}

TEST(GpuGlobals, DepthStatesAndLibrary) {
    test::renderDevice();
    // The less state writes depth and the always state does not; the library must also contain
    // every listed function, including the clear-depth pair.
    EXPECT_TRUE(depthStencilStateLess()->depthWriteEnabled());
    EXPECT_EQ(depthStencilStateLess()->depthCompareFunction(), gpu::CompareFunction::less);
    EXPECT_FALSE(depthStencilStateAlways()->depthWriteEnabled());
    EXPECT_EQ(depthStencilStateAlways()->depthCompareFunction(), gpu::CompareFunction::always);
    auto names = metalLibrary().functionNames();
    for (const char* name :
         {"vertexPoints", "fragmentPoints", "vertexBalls", "fragmentBalls", "vertexLines", "fragmentLines",
          "vertexTextured", "fragmentTextured", "vertex_clear_depth", "fragment_clear_depth"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

namespace {
// Records each forwarded call, with the touch count for began, so the test can check order and
// content.
struct RecordingDelegate : TouchDelegate {
    std::vector<std::string> calls;
    void touchesBeganWithView(MetalView&, const std::vector<Touch>& t, const TouchEvent&) override {
        calls.push_back("began " + std::to_string(t.size()));
    }
    void touchesMovedWithView(MetalView&, const std::vector<Touch>&, const TouchEvent&) override {
        calls.push_back("moved");
    }
    void touchesEndedWithView(MetalView&, const std::vector<Touch>&, const TouchEvent&) override {
        calls.push_back("ended");
    }
};
} // namespace

// With no delegate, touchesBegan is ignored. Once a delegate is set, began, moved and ended are
// forwarded in order, and touchesCancelled adds nothing to the record.
TEST(MetalView, ForwardsTouchesOnlyToADelegate) {
    MetalView view;
    std::vector<Touch> touches(2);
    view.touchesBegan(touches, {}); // no delegate: ignored
    auto delegate = std::make_shared<RecordingDelegate>();
    view.touchDelegate = delegate;
    view.touchesBegan(touches, {});
    view.touchesMoved(touches, {});
    view.touchesCancelled(touches, {});
    view.touchesEnded(touches, {});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"began 2", "moved", "ended"}));
}

namespace {

// The layout of the shared square and disc meshes: position float4, normal float3, uv float2; 48 bytes.
std::shared_ptr<gpu::VertexDescriptor> meshLayout() {
    auto d = std::make_shared<gpu::VertexDescriptor>();
    d->attributes[0] = {gpu::VertexFormat::float4, 0, 0};
    d->attributes[1] = {gpu::VertexFormat::float3, 16, 0};
    // Texture coordinates use attribute 3, and attribute 2 is left unset.
    d->attributes[3] = {gpu::VertexFormat::float2, 32, 0};
    d->layouts[0] = {48};
    return d;
}

// The normal is stored as four floats so that uv starts at byte 32. The padding brings the size to
// the 48-byte stride.
struct MeshVertex {
    Vec4f position;
    Vec4f normal;
    Vec2f uv;
    float padding[2] = {0, 0};
};

// Builds vertex_general and fragment_general with the given constants and vertex layout. Blending
// uses source alpha over one minus source alpha, with a 32-bit float depth buffer.
std::shared_ptr<gpu::RenderPipelineState> generalPipeline(const gpu::FunctionConstantValues& constants,
                                                          std::shared_ptr<gpu::VertexDescriptor> layout) {
    gpu::RenderPipelineDescriptor d;
    d.vertexFunction = metalLibrary().makeFunction("vertex_general", constants);
    d.fragmentFunction = metalLibrary().makeFunction("fragment_general", constants);
    d.colorAttachment.pixelFormat = currentColorPixelFormat();
    d.colorAttachment.blendingEnabled = true;
    d.colorAttachment.sourceRGBBlendFactor = gpu::BlendFactor::sourceAlpha;
    d.colorAttachment.destinationRGBBlendFactor = gpu::BlendFactor::oneMinusSourceAlpha;
    d.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
    d.vertexDescriptor = std::move(layout);
    return metalDevice().makeRenderPipelineState(d);
}

} // namespace

TEST(SharedPipelines, SkyboxAndGeneralVariantsCompile) {
    test::renderDevice();
    gpu::FunctionConstantValues red;
    red.setBool("redModeFlag", true);
    gpu::RenderPipelineDescriptor sky;
    sky.vertexFunction = metalLibrary().makeFunction("vertexSkybox");
    sky.fragmentFunction = metalLibrary().makeFunction("fragmentSkybox", red);
    sky.colorAttachment.pixelFormat = currentColorPixelFormat();
    sky.depthAttachmentPixelFormat = gpu::PixelFormat::depth32Float;
    sky.vertexDescriptor = meshLayout();
    EXPECT_NO_THROW(metalDevice().makeRenderPipelineState(sky));

    // The variants the models use: a spheroid with every map, one with a base map only, and the plain
    // program of rings, atmospheres and comets.
    auto sphere = std::make_shared<gpu::VertexDescriptor>();
    // The spheroid layout puts a third float3 at offset 32 in attribute 2 and has no uv attribute.
    sphere->attributes[0] = {gpu::VertexFormat::float4, 0, 0};
    sphere->attributes[1] = {gpu::VertexFormat::float3, 16, 0};
    sphere->attributes[2] = {gpu::VertexFormat::float3, 32, 0};
    sphere->layouts[0] = {48};
    // Two variants: specular, dark-side and normal maps all on, then all off, both with the cube
    // map and without red mode.
    for (bool all : {true, false}) {
        gpu::FunctionConstantValues c;
        for (const char* flag : {"specularFlag", "darkSideFlag", "normalMapFlag"})
            c.setBool(flag, all);
        c.setBool("cubeMapFlag", true);
        c.setBool("redModeFlag", false);
        EXPECT_NO_THROW(generalPipeline(c, sphere)) << all;
    }
    EXPECT_NO_THROW(generalPipeline(red, meshLayout()));
}

TEST(SharedPipelines, GeneralShaderLightsAFaceByIncidenceAndEclipse) {
    auto& device = test::renderDevice();
    // A square facing +z, lit from +z by a body light, plus a dim ambient term; the texture is white.
    std::array<MeshVertex, 4> corners = {
        {{Vec4f(-1.0f, -1.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 0.0f), Vec2f(0.0f, 0.0f)},
         {Vec4f(1.0f, -1.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 0.0f), Vec2f(1.0f, 0.0f)},
         {Vec4f(-1.0f, 1.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 0.0f), Vec2f(0.0f, 1.0f)},
         {Vec4f(1.0f, 1.0f, 0.0f, 1.0f), Vec4f(0.0f, 0.0f, 1.0f, 0.0f), Vec2f(1.0f, 1.0f)}}};
    // Two triangles that share the 1-2 edge and together cover the square.
    std::vector<std::uint32_t> indices = {0, 1, 2, 2, 1, 3};
    auto vertices = device.makeBuffer(corners.data(), sizeof corners);
    auto indexBuffer = device.makeBuffer(indices.data(), byteLength(indices));
    auto white =
        device.makeTexture(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::rgba8Unorm, 1, 1, false));
    std::array<std::uint8_t, 4> texel = {255, 255, 255, 255};
    white->replaceRegion(0, 0, 1, 1, 0, 0, texel.data());
    gpu::FunctionConstantValues plain;
    auto pipeline = generalPipeline(plain, meshLayout());

    // Renders the square under the two lights and returns the red channel at the centre pixel. The
    // square spans clip space from -1 to 1, so it covers the whole 8 x 8 target.
    auto render = [&](const std::vector<Eclipser>& eclipsers) {
        std::array<Light, 2> lights{};
        lights[0].type = LightType::ambient;
        lights[0].color = Vec4f(0.1f, 0.1f, 0.1f, 0.0f);
        lights[1].type = LightType::body;
        lights[1].position = Vec4f(0.0f, 0.0f, 100.0f, 0.0f);
        lights[1].color = Vec4f(0.5f, 0.5f, 0.5f, 0.0f);
        lights[1].radius = 1;
        lights[1].use_incidence_angle = true;
        std::uint32_t lightCount = 2, eclipserCount = std::uint32_t(eclipsers.size());
        Vec4f eye(0.0f, 0.0f, 5.0f, 0.0f);
        float reflectance = 1;
        Float4x4 identity;
        // A 3 x 3 identity stored as three rows of four floats, 48 bytes.
        std::array<float, 12> normalMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        Eclipser none;

        gpu::RenderTarget target(device, 8, 8);
        auto commands = device.makeCommandQueue()->makeCommandBuffer();
        auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(vertices, 0, 0);
        encoder->setVertexBytes(&identity, 64, 3);
        encoder->setVertexBytes(normalMatrix.data(), 48, 6);
        encoder->setVertexBytes(&identity, 64, 7);
        encoder->setFragmentBytes(lights.data(), sizeof lights, 0);
        encoder->setFragmentBytes(&lightCount, 4, 1);
        encoder->setFragmentBytes(&eye, 16, 2);
        // Slot 8 is always bound: with no eclipsers a default one is passed, and the count of 0
        // tells the shader to ignore it.
        if (eclipsers.empty())
            encoder->setFragmentBytes(&none, sizeof none, 8);
        else
            encoder->setFragmentBytes(eclipsers.data(), byteLength(eclipsers), 8);
        encoder->setFragmentBytes(&eclipserCount, 4, 9);
        encoder->setFragmentBytes(&reflectance, 4, 10);
        encoder->setFragmentTexture(white, 0);
        encoder->drawIndexedPrimitives(gpu::PrimitiveType::triangle, 6, gpu::IndexType::uint32, indexBuffer,
                                       0);
        encoder->endEncoding();
        commands->commit();
        return int(target.readPixels().pixel(4, 4)[0]);
    };
    // Ambient 0.1 plus the light 0.5 at normal incidence: 0.6.
    EXPECT_NEAR(render({}), 153, 2);
    // A body twice the light's angular size right in front of it hides it completely: ambient only.
    Eclipser blocker;
    // Worked: seen from the square, the light spans 1 / 100 = 0.01 rad and the blocker 1 / 50 =
    // 0.02 rad, centred on the same line.
    blocker.position = Vec4f(0.0f, 0.0f, 50.0f, 0.0f);
    blocker.radius = 1;
    // Only the ambient term is left: 0.1 * 255 is about 26.
    EXPECT_NEAR(render({blocker}), 26, 2);
}
