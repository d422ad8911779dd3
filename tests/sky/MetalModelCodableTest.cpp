#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sky/MetalModelCodable.h"
#include "sky/MovingObjectCodable.h"

using namespace orvella;
using nlohmann::json;

namespace {

std::string decodeError(const std::string& text) {
    try {
        MetalModelCodable::decode(json::parse(text));
    } catch (const DecodingError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(MetalModelCodable, KindsAndTheirKeys) {
    const auto m = MetalModelCodable::decode(json::parse(
        R"({"type":"group","submodels":[{"type":"spheroid","radii":[60268,60268,54364],"baseMap":"saturnBase",)"
        R"("reflectanceMultiplier":1.5,"darkMap":"d","normalMap":"n","specularMap":"s"},)"
        R"({"type":"rings","radius":136775,"baseMap":"saturnRings","axis":[0,0.2,1]},)"
        R"({"type":"comet","radii":[1,2,3]}],"extra":"ignored"})"));
    EXPECT_EQ(m.type, MetalModelCodable::ModelType::group);
    ASSERT_EQ(m.submodels->size(), 3u);
    const auto& body = (*m.submodels)[0];
    EXPECT_EQ(*body.radiiVector(), Vec3d(60268, 60268, 54364));
    EXPECT_EQ(*body.reflectanceMultiplier, 1.5f);
    EXPECT_EQ(*body.specularMap, "s");
    EXPECT_EQ(*(*m.submodels)[1].axisVector(), Vec3d(0, 0.2, 1));
    EXPECT_EQ((*m.submodels)[2].type, MetalModelCodable::ModelType::comet);
    // Round trip, "type" first and the other keys in record order.
    const auto written = m.encode();
    EXPECT_EQ(written["submodels"][1].dump(),
              R"({"type":"rings","radius":136775.0,"baseMap":"saturnRings","axis":[0.0,0.2,1.0]})");
    EXPECT_EQ(MetalModelCodable::decode(json::parse(written.dump())), m);
}

TEST(MetalModelCodable, OnlyPresentKeysAreWritten) {
    const auto m = MetalModelCodable::decode(json::parse(R"({"radius":1000,"type":"rings","axis":null})"));
    EXPECT_EQ(m.encode().dump(), R"({"type":"rings","radius":1000.0})");
    EXPECT_FALSE(m.baseMap || m.axis || m.submodels || m.radii);
}

TEST(MetalModelCodable, ShortListsCountAsAbsentVectors) {
    const auto m = MetalModelCodable::decode(json::parse(R"({"type":"spheroid","radii":[1,2],"axis":[]})"));
    EXPECT_TRUE(m.radii);
    EXPECT_FALSE(m.radiiVector());
    EXPECT_FALSE(m.axisVector());
}

TEST(MetalModelCodable, DecodingErrors) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"radius":1})", "3D model record: \"type\" is missing"},
        {R"({"type":null})", "3D model record: \"type\" is missing"},
        {R"({"type":"ring"})", "Unknown 3D model type \"ring\""},
        {R"({"type":"Spheroid"})", "Unknown 3D model type \"Spheroid\""},
        {R"({"type":3})", "3D model record: \"type\" is not a string"},
        {R"({"type":"spheroid","radii":"1,2,3"})", "3D model record: \"radii\" is not a list of numbers"},
        {R"({"type":"rings","radius":"big"})", "3D model record: \"radius\" is not a number"},
        {R"({"type":"spheroid","baseMap":7})", "3D model record: \"baseMap\" is not a string"},
        {R"({"type":"group","submodels":{}})",
         "3D model record: \"submodels\" is not a list of 3D model records"},
        {R"({"type":"group","submodels":[{"type":"ring"}]})", "Unknown 3D model type \"ring\""},
        {R"([1])", "3D model record: not a JSON object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeError(c.text), c.message) << c.text;
}

TEST(MetalModelCodable, BadModelFailsTheMovingObjectRecord) {
    const std::string bytes = R"({"version":3,"objects":[{"data":{},"brightness":{"model":"moon"},)"
                              R"("wikilinks":{},"metalModel":{"type":"ring"}}]})";
    try {
        DecodedAsteroidsFile::decode(bytes);
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_STREQ(e.what(), "Unknown 3D model type \"ring\"");
    }
}
