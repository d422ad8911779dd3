/*
 * Checks how MovingObjectRenderer::render chooses between a point in the star batch, a drawn model
 * and a label for a body straight ahead of a fixed camera, and how renderModel builds
 * camera-relative draw arguments. bodyAhead sizes a RecordingModel so its disc spans a chosen
 * number of points, and FixedMagnitude pins its brightness against the limit from optionsAt.
 * RecordingStars and RecordingModel record what the renderer queues and draws instead of producing
 * pixels. Labels and disc reservations go into the global ClutterPrevention list, so tests clear
 * it before use and most clear it again after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RenderSupport.h"
#include "astro/BrightnessCalculator.h"
#include "gpu/CommandBuffer.h"
#include "gpu/RenderTarget.h"
#include "render/ClutterPrevention.h"
#include "render/LabelRenderer.h"
#include "render/MovingObjectRenderer.h"
#include "render/models/MetalModelDrawArguments.h"
#include "sky/MovingObject.h"

using namespace orvella;

namespace {

// One kilometre in the light-year units used for positions; the last test expects the near plane
// to be clamped to exactly this value.
constexpr double kKm = 1.0570008340246156e-13;

// Reports the same magnitude whatever the object, position and time, so each test sets brightness
// directly against the limiting magnitude passed to optionsAt.
class FixedMagnitude : public BrightnessCalculator {
public:
    explicit FixedMagnitude(double m) : m_(m) {}
    double magnitude(const AstroObject&, const Vec3d&, double) override { return m_; }

private:
    double m_;
};

// A model of fixed reach that keeps the arguments of its last draw.
class RecordingModel : public MetalModel {
public:
    RecordingModel(double radius, bool occludes) : radius_(radius), occludes_(occludes) {}
    // Returns the fixed radius for any object and time; bodyAhead chooses it so the projected disc
    // has a chosen width.
    double boundingRadius(const CelestialObject*, double) const override { return radius_; }
    bool occludesLabels() const override { return occludes_; }
    // Counts calls and copies the arguments, so tests can check both whether the renderer drew the
    // model and with what camera, alpha and lights.
    void draw(const MetalModelDrawArguments& a) override {
        ++draws;
        last = a;
    }
    int draws = 0;
    MetalModelDrawArguments last;

private:
    double radius_;
    bool occludes_;
};

// Keeps what the body queues and how often the batch is flushed, and draws nothing.
class RecordingStars : public StarRenderer {
public:
    struct Added {
        Vec4f position, color;
        float v, k;
    };
    void addStar(const Vec4f& p, const Vec4f& c, float v, float k) override { added.push_back({p, c, v, k}); }
    // Only counts the flush: a point therefore shows up as one entry in added plus one flush.
    void draw(gpu::RenderCommandEncoder&, const Camera&) override { ++flushes; }
    std::vector<Added> added;
    int flushes = 0;
};

// 200 x 200 pixels, scale 1, 0.2 rad across: 0.001 rad per point. Looking along +y.
Camera camera() {
    Camera c;
    c.screenWidth = c.screenHeight = 200;
    c.fieldOfView = 0.2;
    c.zNear = 1.0570008340246156e-11;
    c.zFar = 150000;
    // Looking along +y with +z up, so a body on the +y axis projects to the screen centre (100,
    // 100).
    c.lookAtWithUp(Vec3d(0, 1, 0), Vec3d(0, 0, 1));
    return c;
}

constexpr double kDistance = 1e-3; // light-years in front of the camera

// A body straight ahead whose model reaches `radius` points / 2 of disc diameter `discPoints`.
struct Body {
    std::shared_ptr<MovingObject> object = std::make_shared<MovingObject>();
    std::shared_ptr<RecordingModel> model;
};

Body bodyAhead(double discPoints, double magnitude, bool occludes = true) {
    Body b;
    // Inverts the angular size so that asin(R / kDistance) equals discPoints * 0.001 / 2. For
    // example, 37 points gives 0.0185 rad, and R is about 1.85e-5.
    const double R = std::sin(discPoints * 0.001 / 2) * kDistance;
    b.model = std::make_shared<RecordingModel>(R, occludes);
    b.object->metalModel = b.model;
    b.object->_position = Vec3d(0, kDistance, 0);
    b.object->_brightnessCalculator = std::make_shared<FixedMagnitude>(magnitude);
    b.object->names = std::map<std::string, std::string>{{"default", "Body"}};
    // The first test's label priority adds this 1 to the magnitude: (2 + 1 - 5).
    b.object->labelRenderingMagnitudeBonus = 1;
    return b;
}

RendererOptions optionsAt(double limit) {
    RendererOptions o;
    o.t = 2451545;
    o.starLimitingMagnitude = limit;
    return o;
}

struct Drawn {
    int modelDraws = 0;
};

// Encodes one render pass into an 8 x 8 target and commits it. The tests read their results from
// the recorders and ClutterPrevention, not from pixels, so the target size does not matter.
void renderBody(MovingObject& object, RecordingStars& stars, const RendererOptions& options,
                const Camera& cam = camera()) {
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 8, 8);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor());
    MovingObjectRenderer::render(object, *encoder, stars, cam, options, true);
    encoder->endEncoding();
    commands->commit();
}

// Sets up the render device before the first RecordingStars is built. The single instance is
// reused and emptied on every call, so results from one call do not survive the next.
RecordingStars& stars() {
    test::renderDevice();
    static RecordingStars* s = new RecordingStars();
    s->added.clear();
    s->flushes = 0;
    return *s;
}

// Linear scan that skips entries without a string, which are disc reservations. The pointer refers
// into the current label list.
const ClutterPrevention::Label* labelNamed(const std::string& text) {
    for (const auto& l : ClutterPrevention::labels())
        if (l.str && l.str->text == text) return &l;
    return nullptr;
}

} // namespace

// Half a point across is too small for the model, so the body becomes one queued star at full
// alpha with k 1, one flush, and a named label.
TEST(MovingObjectRenderer, BodyUnderHalfAPointIsAPointWithItsLabel) {
    test::ensureGuiApplication();
    ClutterPrevention::clear();
    Body b = bodyAhead(0.5, 2);
    auto& s = stars();
    renderBody(*b.object, s, optionsAt(5));
    EXPECT_EQ(b.model->draws, 0);
    ASSERT_EQ(s.added.size(), 1u);
    EXPECT_EQ(s.added[0].color[3], 1.0f);
    EXPECT_EQ(s.added[0].k, 1.0f);
    EXPECT_FLOAT_EQ(s.added[0].v, 3.0f);
    EXPECT_FLOAT_EQ(s.added[0].position[1], float(kDistance));
    EXPECT_EQ(s.flushes, 1);
    const auto* label = labelNamed("Body");
    ASSERT_TRUE(label);
    // Worked: (2 + 1 - 5) / -2.5 = 0.8, so the priority is 10^0.8, about 6.31.
    EXPECT_FLOAT_EQ(label->priority, float(std::pow(10.0, (2 + 1 - 5) / -2.5)));
    // Hung below the projected centre (100, 100) by 16 points plus its own height.
    EXPECT_NEAR(label->rect.maxY(),
                100 - 16 - std::asin(b.model->boundingRadius(nullptr, 0) / kDistance) / 0.001, 1e-6);
    ClutterPrevention::clear();
}

// A 37-point disc at magnitude -1 draws the model at full alpha and still queues a faint point
// (alpha 0.1). The label at the centre lies under the disc and is removed; the one at (10, 10)
// lies outside it and stays.
TEST(MovingObjectRenderer, LargeBrightDiscDrawsItsModelAndClearsLabelsUnderIt) {
    test::ensureGuiApplication();
    ClutterPrevention::clear();
    ClutterPrevention::addWithCenter(Vec2d(100, 100), attributedText("Under", {}), 1000);
    ClutterPrevention::addWithCenter(Vec2d(10, 10), attributedText("Aside", {}), 1000);
    Body b = bodyAhead(37, -1);
    auto& s = stars();
    renderBody(*b.object, s, optionsAt(5));
    ASSERT_EQ(b.model->draws, 1);
    EXPECT_FLOAT_EQ(b.model->last.alpha, 1.0f);
    ASSERT_EQ(s.added.size(), 1u);
    EXPECT_NEAR(s.added[0].color[3], 0.1f, 1e-5);
    EXPECT_NEAR(s.added[0].k, 6.17f, 0.005);
    EXPECT_FALSE(labelNamed("Under"));
    EXPECT_TRUE(labelNamed("Aside"));
    // The disc itself is held against later labels.
    bool reserved = false;
    // A reservation is an entry with no string, float-max priority and a rect as wide as the
    // 37-point disc.
    for (const auto& l : ClutterPrevention::labels())
        reserved |=
            !l.str && l.priority == std::numeric_limits<float>::max() && std::abs(l.rect.width - 37) < 1e-3;
    EXPECT_TRUE(reserved);
    ClutterPrevention::clear();
}

// The disc is wide enough to be drawn even though it is two magnitudes past the limit. It is drawn
// with alpha 0, which reserves its disc but queues no point, no flush and no name.
TEST(MovingObjectRenderer, FaintButWideBodyIsAnInvisibleModelOnly) {
    ClutterPrevention::clear();
    Body b = bodyAhead(20, 7); // 10 pixels in radius, 2 magnitudes below the limit
    auto& s = stars();
    renderBody(*b.object, s, optionsAt(5));
    ASSERT_EQ(b.model->draws, 1);
    EXPECT_EQ(b.model->last.alpha, 0.0f);
    EXPECT_TRUE(s.added.empty());
    EXPECT_EQ(s.flushes, 0);
    // Its disc is still reserved; no name.
    ASSERT_EQ(ClutterPrevention::labels().size(), 1u);
    EXPECT_FALSE(ClutterPrevention::labels()[0].str);
    ClutterPrevention::clear();
}

TEST(MovingObjectRenderer, SmallFaintBodyAndCameraInsideTheBodyDrawNothing) {
    ClutterPrevention::clear();
    Body faint = bodyAhead(4, 6); // 2 pixels in radius, fainter than the limit
    auto& s = stars();
    renderBody(*faint.object, s, optionsAt(5));
    EXPECT_EQ(faint.model->draws, 0);
    EXPECT_TRUE(s.added.empty());

    // Same 37-point disc, but the camera is moved along +y to 1.005 bounding radii from its
    // centre. Across both renders no model, no point and no label entry at all are expected.
    Body inside = bodyAhead(37, -5);
    Camera c = camera();
    c.position = Vec3d(0, kDistance - 1.005 * inside.model->boundingRadius(nullptr, 0), 0);
    renderBody(*inside.object, s, optionsAt(5), c);
    EXPECT_EQ(inside.model->draws, 0);
    EXPECT_TRUE(s.added.empty());
    EXPECT_TRUE(ClutterPrevention::labels().empty());
}

TEST(MovingObjectRenderer, CometLabelHangsTenKilometresBelowAndItsDiscKeepsLabels) {
    test::ensureGuiApplication();
    ClutterPrevention::clear();
    // Inside the disc, clear of the comet's own label below it.
    ClutterPrevention::addWithCenter(Vec2d(100, 112), attributedText("Under", {}), 1000);
    // Built with occludesLabels false, so its disc is expected to leave the entry at (100, 112) in
    // place.
    Body comet = bodyAhead(37, 0, false);
    comet.object->keywords = {"comet"};
    comet.object->labelRenderingMagnitudeBonus = -8;
    // A body with the comet keyword gets a fixed label radius of ten kilometres, while an ordinary
    // body uses its model's bounding radius.
    EXPECT_EQ(MovingObjectRenderer::labelRadiusAtTime(*comet.object, 0), 1.0570008340246155e-12);
    EXPECT_EQ(MovingObjectRenderer::labelRadiusAtTime(*bodyAhead(1, 0).object, 0),
              bodyAhead(1, 0).model->boundingRadius(nullptr, 0));
    auto& s = stars();
    renderBody(*comet.object, s, optionsAt(5));
    EXPECT_EQ(comet.model->draws, 1);
    EXPECT_TRUE(labelNamed("Under"));
    const auto* label = labelNamed("Body");
    ASSERT_TRUE(label);
    // The label is placed from the ten-kilometre radius, not the model's. The offset
    // asin(1.057e-12 / 1e-3) / 0.001 is about 1e-6 points, so maxY is just under 84.
    EXPECT_NEAR(label->rect.maxY(), 100 - 16 - std::asin(1.0570008340246155e-12 / kDistance) / 0.001, 1e-6);
    ClutterPrevention::clear();
}

// Worked geometry: the camera is 1e-3 behind the body on y, so the body sits 1e-3 ahead. The depth
// range is 1e-3 ± 1.5r, and the sun at (0, 0, 1e-3) appears at (0, 1e-3, 1e-3) once the camera
// position is subtracted.
TEST(MovingObjectRenderer, ModelIsDrawnCameraRelativeWithinItsOwnDepthRange) {
    auto sun = std::make_shared<MovingObject>();
    sun->_position = Vec3d(0, 0, 1e-3);
    sun->_radii = Vec3d(2e-8, 2e-8, 2e-8);
    Body b = bodyAhead(37, -1);
    b.object->_illuminator = sun;
    Camera c = camera();
    c.position = Vec3d(0, -1e-3, 0);
    b.object->_position = Vec3d(0, 0, 0);
    auto& device = test::renderDevice();
    gpu::RenderTarget target(device, 8, 8);
    auto commands = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder = commands->makeRenderCommandEncoder(target.passDescriptor());
    MovingObjectRenderer::renderModel(*b.object, *encoder, c, 0, 0.5f);
    encoder->endEncoding();
    commands->commit();
    const auto& a = b.model->last;
    const double r = b.model->boundingRadius(nullptr, 0);
    // The draw camera is moved to the origin, and positions are passed relative to the real
    // camera.
    EXPECT_EQ(a.camera.position, Vec3d(0, 0, 0));
    EXPECT_NEAR(a.camera.zNear, 1e-3 - 1.5 * r, 1e-15);
    EXPECT_NEAR(a.camera.zFar, 1e-3 + 1.5 * r, 1e-15);
    EXPECT_NEAR(a.position[1], 1e-3, 1e-15);
    EXPECT_EQ(a.alpha, 0.5f);
    ASSERT_EQ(a.lights.size(), 2u);
    EXPECT_EQ(a.lights[0].type, LightType::ambient);
    EXPECT_FLOAT_EQ(a.lights[0].color[0], 0.1f);
    EXPECT_EQ(a.lights[1].type, LightType::body);
    EXPECT_FLOAT_EQ(a.lights[1].position[1], 1e-3f);
    EXPECT_FLOAT_EQ(a.lights[1].position[2], 1e-3f);
    EXPECT_FLOAT_EQ(a.lights[1].radius, 2e-8f);
    EXPECT_TRUE(a.lights[1].use_incidence_angle);

    // A body nearer than the model's reach: the range never starts before 1 km.
    c.position = Vec3d(0, -0.5 * r, 0);
    auto commands2 = device.makeCommandQueue()->makeCommandBuffer();
    auto encoder2 = commands2->makeRenderCommandEncoder(target.passDescriptor());
    MovingObjectRenderer::renderModel(*b.object, *encoder2, c, 0, 1);
    encoder2->endEncoding();
    commands2->commit();
    // Here 0.5r - 1.5r = -r would be negative, so zNear is expected to be the one-kilometre floor.
    EXPECT_EQ(b.model->last.camera.zNear, 1.0570008340246156e-13);
}
