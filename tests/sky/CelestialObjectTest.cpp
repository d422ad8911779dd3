#include <cmath>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "platform/Translate.h"
#include "sky/FixedObject.h"
#include "sky/LunarPhase.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

class Named : public CelestialObject {
public:
    Named(std::string id, std::string name, std::optional<std::string> other = std::nullopt)
        : id_(std::move(id)), name_(std::move(name)), other_(std::move(other)) {}
    std::optional<std::string> uniqueId() const override { return id_; }
    std::string name() const override { return name_; }
    std::optional<std::string> otherNames() const override { return other_; }
    std::optional<std::map<std::string, std::string>> wikilinks() const override { return links; }
    std::map<std::string, std::string> links;

private:
    std::string id_, name_;
    std::optional<std::string> other_;
};

struct Lookup : ::testing::Test {
    std::vector<CelestialObjectPtr> planets{std::make_shared<Named>("p1", "Mercury"),
                                            std::make_shared<Named>("p2", "Venus")};
    std::vector<CelestialObjectPtr> moons{std::make_shared<Named>("m301", "Moon"),
                                          std::make_shared<Named>("m401", "Phobos")};
    std::vector<CelestialObjectPtr> showers{std::make_shared<Named>("e0", "Quadrantids")};
    CelestialObjectPtr comet = std::make_shared<Named>("1P", "Halley");
    void SetUp() override {
        openFixtureStars();
        CelestialObject::UniqueIdSources sources;
        sources.planets = [this] { return planets; };
        sources.moons = [this] { return moons; };
        sources.meteorShowers = [this] { return showers; };
        sources.cometWithSystematicName = [this](const std::string& s) {
            return s == "1P" ? comet : nullptr;
        };
        sources.asteroidWithNumber = [this](std::int64_t n) { return n == 1 ? planets[0] : nullptr; };
        CelestialObject::setUniqueIdSources(sources);
    }
    void TearDown() override { CelestialObject::setUniqueIdSources({}); }
};

} // namespace

TEST_F(Lookup, FirstLetterPicksTheSource) {
    auto find = [](std::optional<std::string> id) { return CelestialObject::findByUniqueId(id); };
    EXPECT_EQ(find(std::nullopt), nullptr);
    EXPECT_EQ(find(""), nullptr);
    EXPECT_EQ(find("s"), nullptr);
    EXPECT_EQ(find("s0"), Star::getSun());
    EXPECT_EQ(find("s+5"), Star::getObject(5));
    EXPECT_EQ(find("s12a"), nullptr);
    EXPECT_EQ(find("s 1"), nullptr);
    EXPECT_EQ(find("s99999"), nullptr);
    EXPECT_EQ(find("s99999999999999999999"), nullptr);
    EXPECT_EQ(find("p1"), planets[0]);
    EXPECT_EQ(find("p2"), planets[1]);
    EXPECT_EQ(find("p0"), nullptr);
    EXPECT_EQ(find("p3"), nullptr);
    EXPECT_EQ(find("p+"), nullptr);
    EXPECT_EQ(find("m401"), moons[1]); // the whole identifier, letter included
    EXPECT_EQ(find("m4"), nullptr);
    EXPECT_EQ(find("e0"), showers[0]);
    EXPECT_EQ(find("e1"), nullptr);
    EXPECT_EQ(find("e-1"), nullptr);
    EXPECT_EQ(find("c1P"), comet);
    EXPECT_EQ(find("a1"), planets[0]);
    EXPECT_EQ(find("x12"), nullptr);
    EXPECT_EQ(find("t1998-067A"), nullptr); // no satellite source
    EXPECT_EQ(find("d31"), nullptr);        // no deep-sky source
    EXPECT_EQ(find("é1"), nullptr);
    // The engine's lookup is the same.
    EXPECT_EQ(findByUniqueId("s1"), std::static_pointer_cast<AstroObject>(Star::getObject(1)));
}

TEST(CelestialObject, BaseDefaults) {
    auto o = std::make_shared<Named>("1998 KY26/a b", "Thing");
    EXPECT_EQ(o->uniqueIdFilenameSafe(), "1998_KY26_a_b");
    EXPECT_EQ(o->summaryFieldsFromPosition(Vec3d()), (std::vector<std::string>{"No details", "", "", ""}));
    EXPECT_EQ(o->tableSubtext(), "");
    EXPECT_EQ(o->tableText(), "Thing");
    EXPECT_DOUBLE_EQ(o->distanceFromSun(), 0);
    EXPECT_TRUE(std::isnan(o->apparentMagnitudeAtTime(Vec3d(), 0)));
    EXPECT_EQ(o->illuminator(), nullptr);
    EXPECT_EQ(o->apparentDimensionsString(), "");
    EXPECT_EQ(o->bundleThumbnail(), nullptr);
    o->metaData()["sprite"] = 7;
    EXPECT_EQ(std::any_cast<int>(o->metaData().at("sprite")), 7);
}

TEST(CelestialObject, WordMatchIgnoresCaseAndAccents) {
    Named o("x", "Étoile Polaire", "Polaris, α UMi");
    EXPECT_TRUE(o.matchesWithString("   "));
    EXPECT_TRUE(o.matchesWithString("etoile"));
    EXPECT_TRUE(o.matchesWithString("ÉTOILE\tpolaris"));
    EXPECT_TRUE(o.matchesWithString("umi toil"));
    EXPECT_FALSE(o.matchesWithString("etoile sirius"));
}

TEST(CelestialObject, WikilinkOnlyForTheInterfaceLanguage) {
    std::string language = Translate::translateLanguage();
    Translate::setTranslateLanguage("en-GB");
    Named o("x", "Sirius");
    EXPECT_EQ(o.wikilink(), std::nullopt);
    o.links = {{"fr", "Sirius_(étoile)"}};
    EXPECT_EQ(o.wikilink(), std::nullopt);
    o.links["en"] = "Sirius";
    EXPECT_EQ(o.wikilink(), "http://en.wikipedia.org/wiki/Sirius");
    Translate::setTranslateLanguage(language);
}

TEST(CelestialObject, PicturesAndRowsGoThroughTheRegistries) {
    auto state = std::make_shared<FakeSkyViewState>();
    state->above = [](const Vec3d& p) { return p[2] > 0; };
    SkyViewState::setShared(state);
    auto star = std::make_shared<FixedObject>();
    star->set_position(Vec3d(0, 0, 10));
    star->setLuminosityAt1LightYear(100);
    std::vector<RenderRequest> asked;
    ObjectScreens::setPictureRenderer([&](const RenderRequest& r) {
        asked.push_back(r);
        return std::make_shared<Picture>();
    });
    ObjectTableCell cell = star->tableCell();
    EXPECT_TRUE(cell.enabled);
    ASSERT_TRUE(cell.picture);
    // The snapshot moves to ten view radii, so any viewpoint on the same ray frames it alike.
    star->renderImage(true, Vec2d(96, 96), Vec3d(0, 0, 50), Vec3d(0, 1, 0), 0);
    star->renderImage(true, Vec2d(96, 96), Vec3d(0, 0, 500), Vec3d(0, 1, 0), 0);
    ASSERT_EQ(asked.size(), 3u);
    for (const RenderRequest& r : {asked[1], asked[2]}) {
        EXPECT_NEAR(r.viewpoint[2], 20, 1e-12);
        EXPECT_NEAR(r.fieldOfView, 0.48, 1e-12);
        EXPECT_NEAR(r.starLimitingMagnitude, -2.5 * std::log10(100.0 / 100.0) + 12, 1e-9);
    }
    star->set_position(Vec3d(0, 0, -10));
    EXPECT_FALSE(star->tableCell().enabled);
    ObjectScreens::reset();
    SkyViewState::setShared(nullptr);
}

// A flux of 1 at one light-year is magnitude 0 there, 5 at ten light-years, and absolute magnitude 7.567.
TEST(FixedObject, MagnitudesFromFlux) {
    auto o = std::make_shared<FixedObject>();
    o->setLuminosityAt1LightYear(1);
    o->set_position(Vec3d(1, 0, 0));
    EXPECT_NEAR(o->apparentMagnitudeFrom(Vec3d()), 0, 1e-12);
    EXPECT_NEAR(o->apparentMagnitudeAtTime(Vec3d(11, 0, 0), 123), 5, 1e-12);
    EXPECT_NEAR(o->absoluteMagnitude(), 7.567, 5e-4);
    EXPECT_EQ(o->apparentMagnitudeFrom(Vec3d(1, 0, 0)), -INFINITY);
    o->setLuminosityAt1LightYear(0);
    EXPECT_EQ(o->apparentMagnitudeFrom(Vec3d()), INFINITY);
    EXPECT_EQ(o->positionAtTime(0), o->positionAtTime(2460000));
    EXPECT_EQ(o->illuminator().get(), o.get());
}

TEST(LunarPhase, AgeAndPhasesUseAFlooredModulo) {
    EXPECT_DOUBLE_EQ(moonAgeForElongation(M_PI), 14.765294560185185);
    // A negative elongation is the same angle one turn on: never a negative age.
    EXPECT_NEAR(moonAgeForElongation(-0.5 * M_PI), 0.75 * kSynodicMonth, 1e-9);
    EXPECT_EQ(phaseNameForElongation(-10 * kDeg), "New Moon");
    EXPECT_EQ(phaseNameForElongation(-90 * kDeg), "Last Quarter");
    EXPECT_EQ(phaseNameForElongation(100 * kDeg), "First Quarter");

    // An elongation growing uniformly from new moon at t0.
    double t0 = 2460000.5;
    auto elongation = [&](double t) { return 2 * M_PI * (t - t0) / kSynodicMonth; };
    auto at = [&](double degrees) { return t0 + degrees / 360 * kSynodicMonth; };
    struct Case {
        double degrees;
        PhaseType type;
        double target;
    };
    for (const Case& c : {Case{130, PhaseType::firstQuarter, 90}, Case{140, PhaseType::full, 180},
                          Case{-10, PhaseType::newMoon, 0}, Case{-100, PhaseType::lastQuarter, -90},
                          Case{350, PhaseType::newMoon, 360}}) {
        PrincipalPhase p = principalPhaseNearest(elongation, at(c.degrees));
        EXPECT_EQ(p.type, c.type) << c.degrees;
        EXPECT_NEAR(p.t, at(c.target), 1e-4) << c.degrees;
    }
}
