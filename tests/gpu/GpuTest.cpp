/*
 * Exercises the headless GPU layer end to end: a small shader library is compiled into pipelines
 * on the shared device, draws are encoded into off-screen render targets, and the read-back pixels
 * and depths are checked against values worked out from the geometry. Helpers build a pipeline
 * from two function names plus optional constants, compare one pixel per channel within a
 * tolerance, and save each picture as a PNG beside the test binary. Further tests cover texture
 * upload, mipmaps, the loader's own mipmaps and opacity flag, BGRA read-back, and Image halving
 * and PNG round trips. The library and device are shared by every test, so programs compiled by
 * one stay cached for the rest of the run.
 */
#include <array>
#include <cmath>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "gpu/CommandBuffer.h"
#include "gpu/Device.h"
#include "gpu/HeadlessContext.h"
#include "gpu/Image.h"
#include "gpu/Library.h"
#include "gpu/RenderTarget.h"
#include "gpu/TextureLoader.h"

using namespace orvella;
using namespace orvella::gpu;

namespace {

// Shaders of these tests only; the renderer's own live in its shader library.
Library& testLibrary() {
    // Built once on first use and shared by every test. Seven sources are given, but the Library
    // test expects six function names, so the shared common.glsl include is not counted as a
    // function. fragmentFlat's redModeFlag defaults to 0 unless constants define it.
    static Library library({
        {"common.glsl", FunctionType::shared, "struct Segment { vec4 start; vec4 end; };\n"},
        {"vertexSegment", FunctionType::vertex, R"(#include "common.glsl"
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Segments { Segment segments[]; };
void main() {
    Segment s = segments[gl_VertexID / 2];
    gl_Position = (gl_VertexID % 2 == 0) ? s.start : s.end;
})"},
        {"fragmentFlat", FunctionType::fragment, R"(
#ifndef redModeFlag
#define redModeFlag 0
#endif
layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer Colour { vec4 colour; };
out vec4 fragColor;
void main() {
#if redModeFlag
    fragColor = vec4(colour.r * 0.3 + colour.g * 0.59 + colour.b * 0.11, 0.0, 0.0, colour.a);
#else
    fragColor = colour;
#endif
})"},
        {"vertexQuad", FunctionType::vertex, R"(
struct Corner { vec4 position; vec2 uv; };
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Corners { Corner corners[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Offsets { vec4 offsets[]; };
out vec2 uv;
void main() {
    Corner c = corners[gl_VertexID];
    gl_Position = c.position + offsets[gl_InstanceID];
    uv = c.uv;
})"},
        {"fragmentTexture", FunctionType::fragment, R"(
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D image;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(image, uv); })"},
        {"vertexBox", FunctionType::vertex, R"(
layout(location = 0) in vec3 position;
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer Matrix { mat4 matrix; };
out vec3 direction;
void main() {
    gl_Position = matrix * vec4(position, 1.0);
    direction = position;
})"},
        {"fragmentCube", FunctionType::fragment, R"(
layout(binding = FRAGMENT_TEXTURE(0)) uniform samplerCube cube;
in vec3 direction;
out vec4 fragColor;
void main() { fragColor = texture(cube, direction); })"},
    });
    // A reference to the static, so every caller sees the same cached variants.
    return library;
}

// Every test draws on this one device, so programs it compiles outlive the test that made them.
Device& device() {
    return *HeadlessContext::shared().device();
}

// The constants reach the fragment function only, so variants differ by fragment source alone.
// Colour is fixed to rgba8Unorm and depth to depth32Float.
RenderPipelineDescriptor pipeline(const std::string& vertex, const std::string& fragment,
                                  const FunctionConstantValues& constants = {}) {
    // Later tests set blending or a vertex descriptor on the returned copy before making the
    // state.
    RenderPipelineDescriptor d;
    d.vertexFunction = testLibrary().makeFunction(vertex);
    d.fragmentFunction = testLibrary().makeFunction(fragment, constants);
    d.colorAttachment.pixelFormat = PixelFormat::rgba8Unorm;
    d.depthAttachmentPixelFormat = PixelFormat::depth32Float;
    return d;
}

// Compares all four channels within the tolerance. The default of 2 absorbs 8-bit rounding, e.g.
// green 0.59 × 255 = 150.45 read as 150.
void expectPixel(const Image& image, int x, int y, std::array<int, 4> rgba, int tolerance = 2) {
    const auto* p = image.pixel(x, y);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(int(p[i]), rgba[std::size_t(i)], tolerance)
            << "pixel (" << x << ", " << y << ") channel " << i;
}

// Overwrites <name>.png in the test binary directory on every run; the assertions never read it
// back.
void saveForInspection(const Image& image, const std::string& name) {
    image.writePng(std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / (name + ".png"));
}

} // namespace

TEST(HeadlessContext, GivesAnOpenGL45CoreDevice) {
    // No silent skip: a machine without a headless context fails here with the EGL error.
    auto& context = HeadlessContext::shared();
    // Asserts rather than skips, so a machine without a headless context fails the whole suite at
    // this point.
    ASSERT_TRUE(context.device());
    // The system default and the context's device are the same object, not two devices.
    EXPECT_EQ(Device::systemDefault(), context.device());
    EXPECT_FALSE(context.device()->name().empty());
}

TEST(Library, ConstantsBecomeDefinesAndVariantsAreCachedByKey) {
    FunctionConstantValues red;
    red.setBool("redModeFlag", true);
    auto plain = testLibrary().makeFunction("fragmentFlat");
    auto redFunction = testLibrary().makeFunction("fragmentFlat", red);
    // A boolean constant is spliced into the source as a #define line ahead of the #ifndef
    // default.
    EXPECT_NE(redFunction->source().find("#define redModeFlag 1\n"), std::string::npos);
    EXPECT_NE(plain->key(), redFunction->key());
    // An unknown name without constants gives null, but the same name with constants throws.
    EXPECT_EQ(testLibrary().makeFunction("nothing"), nullptr);
    EXPECT_THROW(testLibrary().makeFunction("nothing", red), GpuError);
    EXPECT_EQ(testLibrary().functionNames().size(), 6u);

    // A variant no other test asks for (the device's programs live for the whole run): made once.
    FunctionConstantValues variant = red;
    // The extra constant gives a key no other test uses, so the program count starts without this
    // variant.
    variant.setBool("cachedByKeyProbe", true);
    std::size_t before = device().programCount();
    device().makeRenderPipelineState(pipeline("vertexSegment", "fragmentFlat", variant));
    // The second identical request finds the program cached by key, so only one is compiled across
    // both calls.
    device().makeRenderPipelineState(pipeline("vertexSegment", "fragmentFlat", variant));
    EXPECT_EQ(device().programCount(), before + 1);
}

TEST(Library, CompileErrorsCarryTheLog) {
    // makeFunction accepts the broken source; compiling happens only when the pipeline state is
    // made.
    Library broken({{"vertexBroken", FunctionType::vertex, "void main() { gl_Position = nonsense; }\n"},
                    {"fragmentFlat", FunctionType::fragment, "out vec4 c; void main() { c = vec4(1); }\n"}});
    RenderPipelineDescriptor d;
    d.vertexFunction = broken.makeFunction("vertexBroken");
    d.fragmentFunction = broken.makeFunction("fragmentFlat");
    // No depth format is set; only the compile error is under test.
    d.colorAttachment.pixelFormat = PixelFormat::rgba8Unorm;
    try {
        device().makeRenderPipelineState(d);
        FAIL() << "compiled a broken shader";
    } catch (const GpuError& e) {
        // The message must name the failing function and carry the compiler log, which mentions
        // the undeclared identifier.
        EXPECT_NE(std::string(e.what()).find("Compiling vertexBroken failed"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("nonsense"), std::string::npos);
    }
}

TEST(RenderEncoder, DrawsALineAtTheRightRowAndInRedMode) {
    RenderTarget target(device(), 64, 64);
    auto queue = device().makeCommandQueue();
    FunctionConstantValues red;
    red.setBool("redModeFlag", true);
    auto normal = device().makeRenderPipelineState(pipeline("vertexSegment", "fragmentFlat"));
    auto redState = device().makeRenderPipelineState(pipeline("vertexSegment", "fragmentFlat", red));

    auto commands = queue->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    // A horizontal line at y = +0.5 (upper half) and a vertical one at x = -0.5 drawn in red mode.
    std::array<float, 8> horizontal = {-1, 0.53f, 0.5f, 1, 1, 0.53f, 0.5f, 1};
    // Likewise x = -0.47 gives window x (0.53 / 2) × 64 = 16.96, inside column 16.
    std::array<float, 8> vertical = {-0.47f, -1, 0.5f, 1, -0.47f, 1, 0.5f, 1};
    std::array<float, 4> green = {0, 1, 0, 1};
    encoder->setRenderPipelineState(normal);
    // The first draw passes inline bytes and the second a buffer, so slot 0 is tested both ways.
    encoder->setVertexBytes(horizontal.data(), sizeof horizontal, 0);
    // Bound once: the second draw, under the red-mode state, still reads this green, which red
    // mode turns into 0.59 in red.
    encoder->setFragmentBytes(green.data(), sizeof green, 0);
    // Vertices 0 and 1 make one segment; gl_VertexID / 2 selects it, and the parity picks start or
    // end.
    encoder->drawPrimitives(PrimitiveType::line, 0, 2);
    encoder->setRenderPipelineState(redState);
    encoder->setVertexBuffer(device().makeBuffer(vertical.data(), sizeof vertical), 0, 0);
    encoder->drawPrimitives(PrimitiveType::line, 0, 2);
    encoder->endEncoding();
    commands->commit();
    // Counts draw calls, not vertices: two calls, however many vertices each uses.
    EXPECT_EQ(encoder->drawCount(), 2);

    Image image = target.readPixels();
    saveForInspection(image, "line");
    // NDC y 0.53 is pixel row 48 from the bottom, row 15 from the top.
    expectPixel(image, 40, 15, {0, 255, 0, 255});
    // Rows 14 and 16 staying black shows the line is a single pixel thick.
    expectPixel(image, 40, 14, {0, 0, 0, 255});
    expectPixel(image, 40, 16, {0, 0, 0, 255});
    // Column 40, row 40 is clear of both lines, so it must keep the clear colour.
    expectPixel(image, 40, 40, {0, 0, 0, 255});
    // Red mode: green (0, 1, 0) becomes luminance 0.59 in red only, at column 16.
    expectPixel(image, 16, 40, {150, 0, 0, 255});
}

TEST(RenderEncoder, DrawsATexturedQuadInstancedWithBlending) {
    RenderTarget target(device(), 32, 32);
    // 2 x 2 texture: row 0 (v = 0) red, green; row 1 blue, half-transparent white.
    std::array<std::uint8_t, 16> texels = {255, 0, 0,   255, 0,   255, 0,   255,
                                           0,   0, 255, 255, 255, 255, 255, 128};
    // The false asks for no mipmap levels, so sampling can only use level 0.
    auto texture = device().makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, 2, 2, false));
    texture->replaceRegion(0, 0, 2, 2, 0, 0, texels.data());
    // Reading back right after upload shows replaceRegion stores the texels byte for byte.
    EXPECT_EQ(texture->getBytes(), std::vector<std::uint8_t>(texels.begin(), texels.end()));
    // Nearest filtering makes each quarter of the quad show one texel exactly, with no mixing at
    // the points tested.
    SamplerDescriptor nearest;
    nearest.minFilter = nearest.magFilter = SamplerFilter::nearest;
    nearest.mipmapped = false;

    auto d = pipeline("vertexQuad", "fragmentTexture");
    // Colour mixes by source alpha; alpha keeps its default factors, so the written alpha is the
    // texel's own 128.
    d.colorAttachment.blendingEnabled = true;
    d.colorAttachment.sourceRGBBlendFactor = BlendFactor::sourceAlpha;
    d.colorAttachment.destinationRGBBlendFactor = BlendFactor::oneMinusSourceAlpha;
    auto state = device().makeRenderPipelineState(d);

    // A quad over the left half, drawn twice: once in place and once moved to the right half.
    struct Corner {
        float position[4];
        float uv[2];
        float pad[2];
    };
    std::array<Corner, 4> corners = {{{{-1, -1, 0.5f, 1}, {0, 0}, {}},
                                      {{0, -1, 0.5f, 1}, {1, 0}, {}},
                                      {{-1, 1, 0.5f, 1}, {0, 1}, {}},
                                      {{0, 1, 0.5f, 1}, {1, 1}, {}}}};
    // One vec4 per instance: instance 0 stays put and instance 1 moves +1 in NDC x, half of the
    // 32-pixel width.
    std::array<float, 8> offsets = {0, 0, 0, 0, 1, 0, 0, 0};

    auto commands = device().makeCommandQueue()->makeCommandBuffer();
    bool completed = false;
    // Checked straight after commit with no wait, so the test needs the handler to have run before
    // commit returns.
    commands->addCompletedHandler([&](CommandBuffer&) { completed = true; });
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    encoder->setRenderPipelineState(state);
    encoder->setVertexBytes(corners.data(), sizeof corners, 0);
    encoder->setVertexBytes(offsets.data(), sizeof offsets, 1);
    encoder->setFragmentTexture(texture, 0);
    encoder->setFragmentSamplerState(device().makeSamplerState(nearest), 0);
    // Four strip vertices make the quad, and the instance count of 2 gives both copies in one
    // call.
    encoder->drawPrimitives(PrimitiveType::triangleStrip, 0, 4, 2);
    encoder->endEncoding();
    commands->commit();
    EXPECT_TRUE(completed);

    Image image = target.readPixels();
    saveForInspection(image, "quad");
    // Top-first picture: v = 0 (texture row 0) is at the bottom of the quad.
    for (int copy = 0; copy < 2; ++copy) {
        // Each copy spans 16 columns. Row 28 (near the bottom in this top-first picture) holds
        // texture row 0 and row 4 holds row 1; columns 4 and 12 are the left and right texels.
        int x0 = copy * 16;
        expectPixel(image, x0 + 4, 28, {255, 0, 0, 255});
        expectPixel(image, x0 + 12, 28, {0, 255, 0, 255});
        expectPixel(image, x0 + 4, 4, {0, 0, 255, 255});
        // White at alpha 128/255 over black; alpha keeps the default factors (one, zero).
        expectPixel(image, x0 + 12, 4, {128, 128, 128, 128}, 3);
    }
}

TEST(RenderEncoder, DrawsACubeMappedBoxWithDepthTest) {
    RenderTarget target(device(), 64, 64);
    // One solid colour per face: +X red, -X cyan, +Y green, -Y magenta, +Z blue, -Z yellow.
    const std::array<std::array<std::uint8_t, 4>, 6> faces = {{{255, 0, 0, 255},
                                                               {0, 255, 255, 255},
                                                               {0, 255, 0, 255},
                                                               {255, 0, 255, 255},
                                                               {0, 0, 255, 255},
                                                               {255, 255, 0, 255}}};
    // Six 4 × 4 faces stacked top to bottom; y / 4 picks the face, in the order of the colour list
    // above.
    Image strip(4, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 4; ++x)
            std::copy(faces[std::size_t(y / 4)].begin(), faces[std::size_t(y / 4)].end(), strip.pixel(x, y));
    TextureLoaderOptions options;
    options.cubeLayoutVertical = true;
    // A 4 × 4 face gives levels of 4, 2 and 1, hence the three levels expected below.
    options.generateMipmaps = true;
    auto cube = TextureLoader(device()).newTexture(strip, options);
    ASSERT_EQ(cube->textureType(), TextureType::typeCube);
    EXPECT_EQ(cube->mipmapLevelCount(), 3);
    // Level 2, face 4 (+Z): the single texel left is that face's pure blue.
    EXPECT_EQ(cube->getBytes(2, 4), std::vector<std::uint8_t>({0, 0, 255, 255}));

    auto vertexDescriptor = std::make_shared<VertexDescriptor>();
    // Attribute 0 is three floats at offset 0 of buffer 0 with a 12-byte stride, feeding
    // vertexBox's position input; slot 1 stays free for the matrix.
    vertexDescriptor->attributes[0] = {VertexFormat::float3, 0, 0};
    vertexDescriptor->layouts[0] = {12};
    auto d = pipeline("vertexBox", "fragmentCube");
    d.vertexDescriptor = vertexDescriptor;
    auto state = device().makeRenderPipelineState(d);

    std::vector<float> corners;
    // Bit n of i selects the coordinate on axis n, e.g. i = 5 (binary 101) gives (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            corners.push_back((i >> axis) & 1 ? 1.0f : -1.0f);
    // Two triangles per face; corner index bits are x, y, z.
    std::vector<std::uint16_t> indices = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                          0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
    auto vertexBuffer = device().makeBuffer(corners.data(), corners.size() * sizeof(float));
    // Two bytes per uint16 index.
    auto indexBuffer = device().makeBuffer(indices.data(), indices.size() * 2);

    // Seen from the direction (1, 0, 1): +Z on the left half, +X on the right half; column-major.
    float r = float(0.4 / std::sqrt(2.0)), k = float(0.2 / std::sqrt(2.0));
    std::array<float, 16> matrix = {r, 0, -k, 0, 0, 0.4f, 0, 0, -r, 0, -k, 0, 0, 0, 0.5f, 1};

    DepthStencilDescriptor less;
    less.depthCompareFunction = CompareFunction::less;
    less.depthWriteEnabled = true;
    auto commands = device().makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor({0, 0, 0, 1}));
    encoder->pushDebugGroup("Box");
    encoder->setRenderPipelineState(state);
    // With less and depth writes on, the near faces, whose depth is below 0.5, hide the far ones
    // behind them.
    encoder->setDepthStencilState(device().makeDepthStencilState(less));
    encoder->setVertexBuffer(vertexBuffer, 0, 0);
    encoder->setVertexBytes(matrix.data(), sizeof matrix, 1);
    encoder->setFragmentTexture(cube, 0);
    encoder->drawIndexedPrimitives(PrimitiveType::triangle, int(indices.size()), IndexType::uint16,
                                   indexBuffer, 0);
    encoder->popDebugGroup();
    encoder->endEncoding();
    commands->commit();
    // The depth and colour reads below need the GPU work finished first.
    commands->waitUntilCompleted();

    Image image = target.readPixels();
    saveForInspection(image, "box");
    // Column 22 is NDC x ≈ -0.30, on the +Z face; column 42 is ≈ +0.33, on +X; column 2 is ≈
    // -0.92, outside the box's ±0.566.
    expectPixel(image, 22, 32, {0, 0, 255, 255});
    expectPixel(image, 42, 32, {255, 0, 0, 255});
    expectPixel(image, 2, 32, {0, 0, 0, 255});
    // The near faces are at depth 0.5 - 0.2 (x + z)/sqrt(2): below 0.5 where they were drawn.
    EXPECT_LT(target.depthAt(22, 32), 0.5f);
    // Where nothing was drawn, the cleared depth of 1.0 remains.
    EXPECT_FLOAT_EQ(target.depthAt(2, 32), 1.0f);
}

TEST(Texture, MipmapsAverageAndBgraReadsBackAsRgba) {
    // A 4 × 4 texture with mipmaps gives 4, 2 and 1, three levels.
    auto texture = device().makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, 4, 4, true));
    EXPECT_EQ(texture->mipmapLevelCount(), 3);
    std::vector<std::uint8_t> texels(64);
    for (std::size_t i = 0; i < 16; ++i) {
        // In a row of four texels, i % 2 is the column parity, so red alternates 0 and 200 by
        // column and any average is 100.
        texels[i * 4] = (i % 2) ? 200 : 0;
        texels[i * 4 + 3] = 255;
    }
    texture->replaceRegion(0, 0, 4, 4, 0, 0, texels.data());
    texture->generateMipmaps();
    auto top = texture->getBytes(2);
    EXPECT_NEAR(int(top[0]), 100, 1);

    RenderTarget bgra(device(), 2, 2, PixelFormat::bgra8Unorm, false);
    auto commands = device().makeCommandQueue()->makeCommandBuffer();
    // An encoder with no draws only clears: orange (1, 0.5, 0), with 0.5 × 255 = 127.5 read as
    // 128.
    commands->makeRenderCommandEncoder(bgra.passDescriptor({1, 0.5, 0, 1}))->endEncoding();
    commands->commit();
    expectPixel(bgra.readPixels(), 1, 1, {255, 128, 0, 255}, 1);
    // The raw bytes are in storage order, blue first, while readPixels above swaps them to RGBA.
    EXPECT_EQ(bgra.colorTexture()->getBytes()[0], 0); // stored blue first
}

TEST(RenderTarget, ReadsBgraRowsTopFirstIntoPaddedRows) {
    // Three rows, each its own colour; texture row 0 is the bottom one.
    RenderTarget target(device(), 2, 3);
    const std::uint8_t texels[] = {10, 20, 30, 255, 10, 20, 30, 255,  // bottom
                                   40, 50, 60, 255, 40, 50, 60, 255,  // middle
                                   70, 80, 90, 128, 70, 80, 90, 128}; // top
    target.colorTexture()->replaceRegion(0, 0, 2, 3, 0, 0, texels);
    constexpr std::size_t kStride = 12; // a row of 8 bytes and 4 of padding
    // Filled with 7 so padding the read leaves alone can be told from written bytes.
    std::vector<std::uint8_t> rows(kStride * 3, 7);
    target.readBGRA(rows.data(), kStride);
    const std::vector<std::uint8_t> top(rows.begin(), rows.begin() + 8);
    EXPECT_EQ(top, (std::vector<std::uint8_t>{90, 80, 70, 128, 90, 80, 70, 128}));
    // The middle row comes second; stored R, G, B = 40, 50, 60 is written B, G, R, so byte 2 is
    // 40.
    EXPECT_EQ(rows[kStride + 2], 40);
    // The bottom row comes last, and its first byte is the blue of 30 stored as red.
    EXPECT_EQ(rows[2 * kStride], 30);
    EXPECT_EQ(rows[8], 7); // the padding is left alone
    EXPECT_EQ(rows[2 * kStride + 8], 7);

    try {
        // A stride of 4 is shorter than the 8 bytes of a row, which throws.
        target.readBGRA(rows.data(), 4);
        FAIL() << "rows shorter than the target's were accepted";
    } catch (const GpuError& e) {
        EXPECT_STREQ(e.what(), "Rows too short for the render target");
    }
}

TEST(TextureLoader, MakesTheSameMipmapsAsTheDriver) {
    Image picture(8, 4);
    // A fixed spread of bytes, so the averages differ from texel to texel.
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = std::uint8_t((i * 37 + i / 7 * 11) % 256);
    TextureLoaderOptions options;
    options.generateMipmaps = true;
    auto loaded = TextureLoader(device()).newTexture(picture, options);
    auto byDriver = device().makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, 8, 4, true));
    byDriver->replaceRegion(0, 0, 8, 4, 0, 0, picture.rgba.data());
    byDriver->generateMipmaps();
    // 8 × 4 halves to 4 × 2, 2 × 1 and 1 × 1, four levels in all.
    ASSERT_EQ(loaded->mipmapLevelCount(), 4);
    for (int level = 0; level < 4; ++level) {
        const auto ours = loaded->getBytes(level), theirs = byDriver->getBytes(level);
        ASSERT_EQ(ours.size(), theirs.size()) << level;
        // Each level rounds once more: a difference of one step per level.
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(int(ours[i]), int(theirs[i]), level) << "level " << level << " byte " << i;
    }
}

TEST(Image, HalvedAveragesEachBlockAndKeepsOddEdgesInside) {
    struct Case {
        int w, h;
        std::vector<std::uint8_t> red; // one channel, row by row
        int outW, outH;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<Case> cases = {
        {2, 2, {10, 20, 30, 41}, 1, 1, {25}}, // (10+20+30+41+2)/4 rounds 25.25 down
        {2, 2, {0, 1, 1, 0}, 1, 1, {1}},      // 0.5 rounds up
        {3, 1, {10, 30, 200}, 1, 1, {20}},    // the odd last column is left out
        {1, 3, {100, 50, 7}, 1, 1, {75}},     // a side of 1 repeats its texels
        {4, 2, {0, 4, 8, 12, 16, 20, 24, 28}, 2, 1, {10, 18}},
    };
    for (const Case& c : cases) {
        Image in(c.w, c.h);
        // Only red is filled; the other channels stay as Image initialises them and are not
        // checked.
        for (int i = 0; i < c.w * c.h; ++i)
            in.rgba[std::size_t(i) * 4] = c.red[std::size_t(i)];
        // Each output is (a + b + c + d + 2) / 4 over a 2 × 2 block, e.g. the last case's left
        // block gives (0 + 4 + 16 + 20 + 2) / 4 = 10. An odd last column or row is dropped, and a
        // side of 1 counts each texel twice: 3 × 1 gives (10 + 30 + 10 + 30 + 2) / 4 = 20.
        const Image out = in.halved();
        ASSERT_EQ(out.width, c.outW);
        ASSERT_EQ(out.height, c.outH);
        for (int i = 0; i < c.outW * c.outH; ++i)
            EXPECT_EQ(int(out.rgba[std::size_t(i) * 4]), int(c.expected[std::size_t(i)]))
                << c.w << "x" << c.h;
    }
}

TEST(TextureLoader, MarksOpaquePicturesOnly) {
    Image picture(3, 2);
    // Only every fourth byte, the alpha, is set; colour stays as initialised.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 255;
    EXPECT_TRUE(TextureLoader(device()).newTexture(picture, {})->knownOpaque);
    // One alpha of 254 is enough to lose the opaque mark.
    picture.pixel(2, 1)[3] = 254;
    EXPECT_FALSE(TextureLoader(device()).newTexture(picture, {})->knownOpaque);
    // Filled by hand: nothing is known.
    EXPECT_FALSE(device()
                     .makeTexture(TextureDescriptor::texture2D(PixelFormat::rgba8Unorm, 2, 2, false))
                     ->knownOpaque);
}

TEST(Image, PngRoundTripKeepsPixelsAndOrientation) {
    test::TempDir dir;
    Image image(3, 2);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = std::uint8_t(i * 10);
    image.writePng(dir.path() / "a.png");
    Image back = Image::read(dir.path() / "a.png");
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, image.rgba);
    // After a vertical flip, the top-left pixel is the one from row 1 of the two-row original.
    EXPECT_EQ(image.flippedVertically().pixel(0, 0)[0], image.pixel(0, 1)[0]);
    EXPECT_THROW(Image::read(dir.path() / "missing.png"), std::runtime_error);
}
