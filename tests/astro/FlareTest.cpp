#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "astro/AstroObject.h"
#include "astro/BrightnessCalculatorDiffuseSphereWithFlares.h"
#include "astro/BrightnessDecodable.h"
#include "astro/FlareVectorCodable.h"
#include "foundation/DecodingError.h"

using namespace orvella;
using json = nlohmann::json;

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kAU = 1.581250740982066e-5; // light-years
constexpr double kKm = 1.0570008340246156e-13;

class Light : public AstroObject {
public:
    Vec3d positionAtTime(double) const override { return Vec3d(0, 0, 0); }
    std::optional<std::string> uniqueId() const override { return "s0"; }
    std::string description() const override { return "Sun"; }
};

// A satellite whose orbital frame is the identity: it sits above its parent on the z axis and moves
// along x, so along-track = x, orbit normal = y, radial = z.
class Satellite : public AstroObject {
public:
    explicit Satellite(Vec3d position) : position(position) {}
    Vec3d positionAtTime(double) const override { return position; }
    std::optional<std::string> uniqueId() const override { return "t1"; }
    std::string description() const override { return "satellite"; }
    std::shared_ptr<const AstroObject> illuminator() const override { return light; }
    Vec3d orbitalPositionAtTime(double) const override { return Vec3d(0, 0, 4.5e-5); }
    Vec3d orbitalVelocityAtTime(double) const override { return Vec3d(0.003, 0, 0); }
    Vec3d position;
    std::shared_ptr<AstroObject> light = std::make_shared<Light>();
};

BrightnessDecodable decode(const char* text) {
    return BrightnessDecodable::fromJson(json::parse(text));
}

std::shared_ptr<BrightnessCalculatorDiffuseSphereWithFlares> flaresFrom(const char* text) {
    return std::dynamic_pointer_cast<BrightnessCalculatorDiffuseSphereWithFlares>(
        makeBrightnessCalculator(decode(text)));
}

// Observer 1 AU from the Sun on the x axis; the satellite 1000 km further out, exactly opposite the Sun
// (elongation 180 degrees): the mirror normal needed points back along -x.
struct Opposition {
    Vec3d observer{kAU, 0, 0};
    Satellite satellite{Vec3d(kAU + 1000 * kKm, 0, 0)};
};

} // namespace

TEST(FlareVectors, FactoryReadsTheRecordsSurfacesInOrder) {
    auto model = flaresFrom(R"({"model":"flares","H":4.5,"flareVectors":[
        {"name":"MMA 1","vector":[0,0,1]}, {"name":"short","vector":[1,2]},
        {"name":"long","vector":[1,2,3,4]}, {}]})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->absoluteMagnitude(), 4.5);
    const auto vectors = model->flareVectors();
    ASSERT_EQ(vectors.size(), 4u);
    EXPECT_EQ(vectors[0]->description(), "MMA 1 (0.0, 0.0, 1.0)");
    EXPECT_EQ(vectors[1]->vector, Vec3d(0, 0, 0)); // fewer than three numbers
    EXPECT_EQ(vectors[2]->vector, Vec3d(1, 2, 3));
    EXPECT_EQ(vectors[3]->name, "");
    EXPECT_EQ(vectors[3]->vector, Vec3d(0, 0, 0));

    // Without "H" the sphere is far too faint to see (100, not 99); without vectors there are none.
    auto bare = flaresFrom(R"({"model":"flares","flareVectors":[]})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->H, 100.0);
    EXPECT_TRUE(bare->flareVectors().empty());
    EXPECT_TRUE(flaresFrom(R"({"model":"flares"})")->flareVectors().empty());
}

TEST(FlareVectors, Description) {
    FlareVector v;
    v.name = "N";
    v.vector = Vec3d(0.1, -2, 1e16);
    EXPECT_EQ(v.description(), "N (0.1, -2.0, 1e+16)");
    EXPECT_EQ(FlareVector().description(), " (0.0, 0.0, 0.0)");
}

TEST(FlareVectorCodable, RoundTripWritesOnlyPresentFields) {
    const json entries =
        json::parse(R"([{"name":"a","vector":[0.5,-1,2]},{"name":"b"},{"vector":[1,0,0]},{}])");
    const auto records = FlareVectorCodable::listFromJson(entries);
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].toJson(), entries[i]);
    EXPECT_EQ(FlareVectorCodable::fromJson(json::parse(R"({"name":null,"colour":"red"})")),
              FlareVectorCodable());
}

TEST(FlareVectorCodable, AMalformedEntryFailsTheBrightnessRecord) {
    struct Case {
        const char* record;
        const char* message;
    } cases[] = {
        {R"({"model":"flares","flareVectors":[3]})", "Expected a flare vector record"},
        {R"({"model":"flares","flareVectors":[{"name":7}]})", "Expected a string for \"name\""},
        {R"({"model":"flares","flareVectors":[{"vector":[0,"1",0]}]})",
         "Expected a list of numbers for \"vector\""},
        {R"({"model":"flares","flareVectors":[{"vector":{"x":1}}]})",
         "Expected a list of numbers for \"vector\""},
    };
    for (const auto& c : cases) {
        try {
            decode(c.record);
            ADD_FAILURE() << "decoded " << c.record;
        } catch (const DecodingError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.record;
        }
    }
}

TEST(FlareMagnitude, OffAxisLossIsContinuousAtAQuarterDegree) {
    EXPECT_EQ(BrightnessCalculatorDiffuseSphereWithFlares::offAxisLoss(0.0), 0.0);
    EXPECT_EQ(BrightnessCalculatorDiffuseSphereWithFlares::offAxisLoss(0.25), 0.25);
    EXPECT_NEAR(BrightnessCalculatorDiffuseSphereWithFlares::offAxisLoss(0.25 + 1e-12), 0.25, 1e-3);
    EXPECT_NEAR(BrightnessCalculatorDiffuseSphereWithFlares::offAxisLoss(1.25), 6.458, 1e-3);
    // A perfectly aligned mirror at 1000 km, opposite the Sun: -2.5 log10(2089674526.941 / 1000^2).
    EXPECT_NEAR(BrightnessCalculatorDiffuseSphereWithFlares::flareMagnitude(0, M_PI, 1000), -8.300, 1e-3);
}

TEST(FlareMagnitude, TheBestAlignedMirrorOutshinesTheSphere) {
    Opposition o;
    auto model = std::make_shared<BrightnessCalculatorDiffuseSphereWithFlares>(40.0);
    // The diffuse sphere alone, seen fully lit from 1000 km: 40 + 5 log10(1 AU x 1000 km) in AU.
    const double diffuse = 40 + 5 * std::log10(1000 * kKm / kAU * (1 + 1000 * kKm / kAU));
    EXPECT_NEAR(model->magnitude(o.satellite, o.observer, 0), diffuse, 1e-9);

    auto mirror = [](const char* name, Vec3d v) {
        auto f = std::make_shared<FlareVector>();
        f->name = name;
        f->vector = v;
        return f;
    };
    // The needed normal is -x in space, which is -along-track in this orbital frame.
    model->_flareVectors = {mirror("nadir", Vec3d(0, 0, -1)), mirror("none", Vec3d(0, 0, 0))};
    EXPECT_NEAR(model->magnitude(o.satellite, o.observer, 0), diffuse, 1e-9); // 90 degrees off: no flare
    const double tilt = 0.125 * kDeg; // reflection 0.25 degrees off the axis
    model->_flareVectors.push_back(mirror("aligned", Vec3d(-std::cos(tilt), std::sin(tilt), 0)));
    EXPECT_NEAR(model->magnitude(o.satellite, o.observer, 0), 0.25 - 8.300, 2e-3);
    model->_flareVectors.push_back(mirror("exact", Vec3d(-1, 0, 0)));
    EXPECT_NEAR(model->magnitude(o.satellite, o.observer, 0), -8.300, 2e-3);
    EXPECT_NEAR(model->brightness(o.satellite, o.observer, 0), std::pow(10, 8.300 / 2.5),
                1e-3 * std::pow(10, 8.3 / 2.5));
}

TEST(FlareMagnitude, InLineWithTheSunOnlyTheSphereShows) {
    // The satellite seen right against the Sun: elongation 0, no finite flare candidate.
    Satellite satellite(Vec3d(kAU - 1000 * kKm, 0, 0));
    auto model = std::make_shared<BrightnessCalculatorDiffuseSphereWithFlares>(5.0);
    auto f = std::make_shared<FlareVector>();
    f->vector = Vec3d(1, 0, 0);
    model->_flareVectors = {f};
    BrightnessCalculatorDiffuseSphere sphere(5.0);
    const double diffuse = sphere.magnitude(satellite, Vec3d(kAU, 0, 0), 0);
    EXPECT_GT(diffuse, 15.0); // hardly a sliver lit
    EXPECT_EQ(model->magnitude(satellite, Vec3d(kAU, 0, 0), 0), diffuse);
}
