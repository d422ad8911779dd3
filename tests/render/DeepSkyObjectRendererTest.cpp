#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "SkyRenderSupport.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Bundle.h"
#include "platform/Styles.h"
#include "render/ClutterPrevention.h"
#include "render/DeepSkyObjectRenderer.h"
#include "sky/DeepSkyObject.h"

using namespace orvella;
using namespace orvella::test;
namespace R = DeepSkyObjectRenderer;

namespace {

std::shared_ptr<DeepSkyObject> object(const Vec3d& p, const Vec3f& a, const Vec3f& b, double brightness,
                                      std::int64_t index = 42) {
    auto o = std::make_shared<DeepSkyObject>();
    o->DeepSkyRecord::index = index;
    o->DeepSkyRecord::position = p;
    o->semiMajorAxis = a;
    o->semiMinorAxis = b;
    o->radius_ = a.length();
    o->DeepSkyRecord::luminosityAt1LightYear = brightness * p.lengthSquared();
    o->dsoType = DSOType::galaxy;
    return o;
}

class DeepSkyObjectRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderDevice();
        ensureGuiApplication();
        Styles::setup();
        ClutterPrevention::clear();
        tables.pictures = {nullptr, solidTexture(255, 0, 0)};
        tables.symbols[DSOType::galaxy] = solidTexture(255, 255, 255);
        savedDatabase = deepSkyObjectDatabase();
    }
    // The catalogue a test installed goes again: the other renderer tests draw without one.
    void TearDown() override {
        setDeepSkyObjectDatabase(savedDatabase);
        ClutterPrevention::clear();
    }
    std::shared_ptr<DeepSkyObjectDatabase> savedDatabase;

    // One object through the per-object step; the draws it made.
    int drawOne(const ObjectPtr& o, const R::Options& options, gpu::Image* image = nullptr) {
        int draws = 0;
        auto result = renderSky(camera, [&](auto& encoder) {
            RenderContext context(&encoder, R::passMatrix(camera));
            R::drawObject(o, camera, options, context, labelLimit, tables);
            draws = encoder.drawCount();
        });
        if (image) *image = result;
        return draws;
    }

    static R::Options only(bool labels, bool pictures, bool symbols) {
        R::Options o;
        o.deepSkyLabels = labels;
        o.deepSkyRealisticImages = pictures;
        o.deepSkySymbols = symbols;
        return o;
    }

    Camera camera = skyCamera(Vec3d(1, 0, 0), Vec3d(0, 0, 1));
    double limit = R::brightnessLimit(9.0);
    double labelLimit = 15 * limit;
    R::TextureTables tables;
};

// Lit columns of the row through the pixel.
int litWidth(const gpu::Image& image, int y, int c) {
    int n = 0;
    for (int x = 0; x < image.width; ++x)
        n += pixelAt(image, x, y, c) > 40 ? 1 : 0;
    return n;
}

} // namespace

TEST_F(DeepSkyObjectRendererTest, LabelOnlyAboutThreeMagnitudesAboveTheLimit) {
    EXPECT_DOUBLE_EQ(limit, std::pow(10.0, -3.6));
    // 15 x L is 2.94 magnitudes brighter than the limit.
    EXPECT_NEAR(-2.5 * std::log10(labelLimit) - 9.0, -2.94, 0.005);
    auto bright = object(Vec3d(1000, 0, 0), Vec3f(0, 10, 0), Vec3f(0, 0, 5), 20 * limit);
    drawOne(bright, only(true, false, false));
    ASSERT_EQ(ClutterPrevention::labels().size(), 1u);
    EXPECT_FLOAT_EQ(ClutterPrevention::labels()[0].priority, float(20.0 / 15.0));
    // Below the object's centre: the label's rectangle lies under the projected point.
    EXPECT_LT(ClutterPrevention::labels()[0].rect.maxY(), 64 - 15);

    ClutterPrevention::clear();
    drawOne(object(Vec3d(1000, 0, 0), Vec3f(0, 10, 0), Vec3f(0, 0, 5), 14 * limit), only(true, false, false));
    EXPECT_TRUE(ClutterPrevention::labels().empty());
    drawOne(bright, only(false, true, true));
    EXPECT_TRUE(ClutterPrevention::labels().empty());
}

TEST_F(DeepSkyObjectRendererTest, SmallObjectGetsASymbolOfFivePixels) {
    // |A| / d = 0.01 rad, 5 pixels are 5 x 1 rad / 128: k = 3.9.
    auto small = object(Vec3d(1000, 0, 0), Vec3f(0, 10, 0), Vec3f(0, 0, 5), limit);
    EXPECT_NEAR(R::symbolScale(camera, small->semiMajorAxis, 1e6), 5.0 / 128 / 0.01, 1e-6);
    gpu::Image image;
    EXPECT_EQ(drawOne(small, only(false, false, true), &image), 1);
    // The symbol colour a6a63c at the object's pixel, 2 x 5 pixels wide.
    EXPECT_NEAR(pixelAt(image, 64, 64, 0), 0xa6, 2);
    EXPECT_NEAR(pixelAt(image, 64, 64, 2), 0x3c, 2);
    EXPECT_NEAR(litWidth(image, 64, 0), 10, 1);
}

TEST_F(DeepSkyObjectRendererTest, LargeNearbyObjectKeepsItsTrueExtent) {
    // |A| / d = 0.2 rad: k = 1, and the quad spans 2 x 0.2 rad (about 51 pixels).
    auto large = object(Vec3d(1000, 0, 0), Vec3f(0, 200, 0), Vec3f(0, 0, 100), limit);
    EXPECT_DOUBLE_EQ(R::symbolScale(camera, large->semiMajorAxis, 1e6), 1.0);
    gpu::Image image;
    drawOne(large, only(false, false, true), &image);
    const double halfWidth = std::atan(0.2) / std::tan(0.5) * 64;
    EXPECT_NEAR(litWidth(image, 64, 0), 2 * halfWidth, 2);
}

TEST_F(DeepSkyObjectRendererTest, PictureIsDrawnBeforeTheSymbolAndOnlyForItsCode) {
    auto o = object(Vec3d(1000, 0, 0), Vec3f(0, 200, 0), Vec3f(0, 0, 100), limit);
    o->textureCode = 1;
    gpu::Image image;
    EXPECT_EQ(drawOne(o, only(false, true, false), &image), 1);
    // The red picture under the fixed corner colours: the centre lies on the strip's diagonal from
    // vertex 1 (red 0.25) to vertex 2 (red 0.5).
    EXPECT_NEAR(pixelAt(image, 64, 64, 0), 0.375 * 255, 2);
    EXPECT_EQ(pixelAt(image, 64, 64, 1), 0);
    EXPECT_EQ(drawOne(o, only(false, true, true)), 2);
    for (std::int64_t code : {0, 2, 7}) {
        o->textureCode = code;
        EXPECT_EQ(drawOne(o, only(false, true, false)), 0) << code;
    }
    // A type without a symbol texture draws no symbol.
    o->dsoType = DSOType::darkNebula;
    EXPECT_EQ(drawOne(o, only(false, false, true)), 0);
}

TEST_F(DeepSkyObjectRendererTest, PictureCornersFollowTheAxes) {
    auto v = R::pictureVertices(Vec3d(10, 0, 0), Vec3f(0, 2, 0), Vec3f(0, 0, 1));
    EXPECT_EQ(v[0].position, Vec4f(10, -2, -1, 1));
    EXPECT_EQ(v[1].position, Vec4f(10, -2, 1, 1));
    EXPECT_EQ(v[2].position, Vec4f(10, 2, -1, 1));
    EXPECT_EQ(v[3].position, Vec4f(10, 2, 1, 1));
    EXPECT_EQ(v[1].color, Vec4f(0.25f, 0.75f, 0.5f, 1));
    EXPECT_EQ(v[2].uv, Vec2f(1, 0));
    auto s = R::symbolVertices(Vec3d(10, 0, 0), Vec3f(0, 2, 0), Vec3f(0, 0, 1), 3, Vec4f(1, 0, 0, 1));
    EXPECT_EQ(s[3].position, Vec4f(10, 6, 3, 1));
}

TEST_F(DeepSkyObjectRendererTest, ObjectOneIsHiddenWithinAHundredThousandLightYears) {
    auto near = object(Vec3d(9e4, 0, 0), Vec3f(0, 5e4, 0), Vec3f(0, 0, 3e4), 1, 1);
    EXPECT_EQ(drawOne(near, only(true, true, true)), 0);
    EXPECT_TRUE(ClutterPrevention::labels().empty());
    auto far = object(Vec3d(1.1e5, 0, 0), Vec3f(0, 5e4, 0), Vec3f(0, 0, 3e4), 1, 1);
    EXPECT_EQ(drawOne(far, only(true, true, true)), 1);
    EXPECT_EQ(ClutterPrevention::labels().size(), 1u);
}

TEST_F(DeepSkyObjectRendererTest, SymbolFilesByType) {
    // The table (made once, by whichever test draws first) took each type's symbol from the bundle file
    // of that name, through the texture cache.
    const auto& shared = R::textureTables();
    auto cached = [](const std::string& file) {
        return textureCache().objectForKey(file, [] { return std::shared_ptr<gpu::Texture>(); });
    };
    const auto dark = cached("darkNebulaSymbolTexture.png"), nebula = cached("nebulaSymbolTexture.png");
    ASSERT_TRUE(dark && nebula);
    EXPECT_NE(dark, nebula);
    EXPECT_EQ(shared.symbol(DSOType::darkNebula), dark);
    EXPECT_EQ(shared.symbol(DSOType::openClusterAndNebula), nebula);
    EXPECT_EQ(shared.symbol(DSOType::nebula), nebula);
}

TEST_F(DeepSkyObjectRendererTest, PassWalksTheCatalogue) {
    auto previous = deepSkyObjectDatabase();
    setDeepSkyObjectDatabase(nullptr);
    int draws = -1;
    R::Options options;
    renderSky(camera, [&](auto& encoder) {
        R::draw(encoder, camera, options);
        draws = encoder.drawCount();
    });
    EXPECT_EQ(draws, 0);

    if (!previous)
        DeepSkyObject::loadObjects();
    else
        setDeepSkyObjectDatabase(previous);
    auto m31 = DeepSkyObject::findObjectWithCatalogName("M 31");
    ASSERT_TRUE(m31);
    Camera view = skyCamera(m31->DeepSkyRecord::position.normalized(), Vec3d(0, 0, 1), 128, 0.3);
    ClutterPrevention::clear();
    // Without the loading budget, so a busy machine cannot stop the walk before M 31's node.
    options.timeout = false;
    renderSky(view, [&](auto& encoder) { R::draw(encoder, view, options); });
    bool labelled = false;
    for (const auto& label : ClutterPrevention::labels())
        labelled = labelled || (label.str && label.str->text == m31->tableText());
    EXPECT_TRUE(labelled);
}

TEST_F(DeepSkyObjectRendererTest, ReadAheadLeavesNothingForTheTimedWalkToLoad) {
    auto previous = deepSkyObjectDatabase();
    auto path = bundleResource("dso", "db");
    ASSERT_TRUE(path);
    auto db = DeepSkyObjectDatabase::open(path->string());
    ASSERT_TRUE(db);
    setDeepSkyObjectDatabase(db);
    // A wide view of the Andromeda region down to magnitude 12.
    auto m31 = db->findObjectWithCatalogName(std::string("M 31"));
    ASSERT_TRUE(m31);
    Camera view = skyCamera(m31->position.normalized(), Vec3d(0, 0, 1), 128, 1.0);
    R::readAhead(view, 12.0);
    const std::size_t loaded = db->loadedNodeCount();
    EXPECT_GT(loaded, 1u);

    Camera c = view;
    c.zNear = 10;
    c.zFar = 1e12;
    c.needsUpdate = true;
    c.updateMatrices();
    auto visit = [&](bool timeLimited) {
        std::set<std::int64_t> seen;
        db->blockTimeStart = 0;
        auto root = db->getNode(1, timeLimited);
        if (root)
            db->visitVisibleDeepSkyObjects(c.frustumPlaneNormals(), timeLimited, *root, c.position,
                                           R::brightnessLimit(12.0),
                                           [&](const ObjectPtr& o) { seen.insert(o->index); });
        return seen;
    };
    // A clock that spends the whole budget at the first load: the timed walk still sees everything,
    // because it has nothing left to load.
    double now = 0;
    db->setClock([&] { return now += 1.0; });
    const auto timed = visit(true);
    EXPECT_EQ(db->loadedNodeCount(), loaded);
    EXPECT_FALSE(timed.empty());
    EXPECT_EQ(timed, visit(false));
    setDeepSkyObjectDatabase(previous);
}
