/*
 * Tests for decoding and re-encoding moving-object records and whole moving-object files. The
 * local helpers build record and file text. `decodeError` turns a failed
 * `DecodedAsteroidsFile::decode` into its message. The cases cover the smallest valid record, a
 * full round trip, the exact error text for each bad record, the file root rules, the one-shot
 * prepared-file store, resource-name cleaning and the bundled data files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "sky/MovingObjectCodable.h"

using namespace orvella;
using nlohmann::json;

namespace {

// The three keys every record needs. Decoding this shows every other field absent, and the
// bad-record cases place one copy on each side of the record under test.
const char* kMinimal = R"({"data": {}, "brightness": {"model": "moon"}, "wikilinks": {}})";

json minimal() {
    return json::parse(kMinimal);
}

// Wraps already comma-joined record text in a version 3 root with an "objects" array. Callers put
// the commas between records themselves.
std::string file(const std::string& records) {
    return R"({"version": 3, "objects": [)" + records + "]}";
}

// Gives the what() of any std::exception thrown by decode, or an empty string when decoding
// succeeds. So a comparison against "" checks only that some error was thrown.
std::string decodeError(const std::string& bytes) {
    try {
        DecodedAsteroidsFile::decode(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(MovingObjectCodable, MinimalRecordHasEveryOptionalFieldAbsent) {
    const auto r = MovingObjectCodable::decode(minimal());
    EXPECT_FALSE(r.keywords || r.names || r.classification || r.color || r.eclipsers || r.orbit ||
                 r.metalModel || r.rotator);
    // An empty "data" object still decodes to a present DataStruct equal to a default one, not to
    // an absent field.
    EXPECT_EQ(r.data, DataStruct{});
    EXPECT_TRUE(r.wikilinks.empty());
    EXPECT_EQ(r.brightness.model, BrightnessDecodable::Model::moon);
}

TEST(MovingObjectCodable, FullRecordRoundTripsInKeyOrder) {
    const std::string text =
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS","fr":"SSI"},)"
        R"("uniqueId":"t1998-067A","systematic":"ZARYA","alternate":["Station"]},)"
        R"("classification":"Station","color":[1.0,0.5,0.25],"eclipsers":["p3"],)"
        R"("data":{"radii":[0.05,0.05,0.05],"bv":0.6,"discoverers":["X"],"norad":25544,)"
        R"("countries":["ISS"],"designations":["1998-067A"],"disciplines":["Science"],)"
        R"("crew":["A","B"],"launchDate":"1998-11-20","launchSite":"Baikonur",)"
        R"("launchVehicle":"Proton","description":"Text","cospar":"1998-067A","index":7,)"
        R"("number":8,"mass_kg":420000.5,"meanOrbit":{"className":"OrbitKepler","k":1.5},)"
        R"("thumbnail":"iss","symbol":"S","eclipsers":["p3"],)"
        R"("discoveryDateComponents":{"year":1998,"month":11}},)"
        R"("orbit":{"className":"OrbitKepler","eccentricity":0.5,"parentId":"p3"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"metalModel":{"type":"spheroid","radius":60000.0},)"
        R"("wikilinks":{"en":"International Space Station"},)"
        R"("rotator":{"className":"RotatorFixedAxis","rotationPeriod":1.5}})";
    const auto r = MovingObjectCodable::decode(json::parse(text));
    EXPECT_EQ(*r.data.norad, 25544);
    // The record gives only a year and a month, so the day stays empty rather than defaulting.
    EXPECT_EQ(r.data.discoveryDateComponents->day, std::nullopt);
    EXPECT_EQ(r.names->common.at("fr"), "SSI");
    const auto written = r.encode();
    // Compared against ordered_json, which keeps the input's key order. This checks that encode
    // writes keys in the record's own order (keywords, names, ... rotator), not sorted.
    EXPECT_EQ(written.dump(), nlohmann::ordered_json::parse(text).dump());
    // Decoding the written form and encoding it again gives an equal value, so the output is
    // itself valid input.
    EXPECT_EQ(MovingObjectCodable::decode(json::parse(written.dump())).encode(), written);
}

TEST(MovingObjectCodable, WritingKeepsRequiredEmptyBlocksAndLeavesOutAbsentKeys) {
    auto j = minimal();
    j["data"]["norad"] = nullptr;    // null is absent
    j["Classification"] = "ignored"; // keys are case-sensitive; unknown keys are ignored
    const auto r = MovingObjectCodable::decode(j);
    // The three required blocks are written even when empty, while the null norad and the unknown
    // key are left out.
    EXPECT_EQ(r.encode().dump(), R"({"data":{},"brightness":{"model":"moon"},"wikilinks":{}})");
}

TEST(MovingObjectCodable, BadRecordsFailTheWholeFile) {
    struct Case {
        const char* what;
        std::string record;
        const char* message;
    };
    // Each message names the level that failed (record, data or names), or carries the brightness,
    // orbit or rotator decoder's own text. Model names are matched with case, so "Moon" is
    // unknown.
    const std::vector<Case> cases = {
        {"no data", R"({"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object record: \"data\" is missing"},
        {"null brightness", R"({"data":{},"brightness":null,"wikilinks":{}})",
         "Moving object record: \"brightness\" is missing"},
        {"no wikilinks", R"({"data":{},"brightness":{"model":"moon"}})",
         "Moving object record: \"wikilinks\" is missing"},
        {"wikilinks as array", R"({"data":{},"brightness":{"model":"moon"},"wikilinks":[]})",
         "Moving object record: \"wikilinks\" is not an object of strings"},
        {"color as string", R"({"color":"red","data":{},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object record: \"color\" is not a list of numbers"},
        {"norad as string", R"({"data":{"norad":"25544"},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object data: \"norad\" is not an integer"},
        {"fractional index", R"({"data":{"index":1.5},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object data: \"index\" is not an integer"},
        {"names without uniqueId",
         R"({"names":{"common":{}},"data":{},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object names: \"uniqueId\" is missing"},
        {"names without common",
         R"({"names":{"uniqueId":"p1"},"data":{},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Moving object names: \"common\" is missing"},
        {"model in capitals", R"({"data":{},"brightness":{"model":"Moon"},"wikilinks":{}})",
         "Unknown brightness model \"Moon\""},
        {"orbit class unknown",
         R"({"data":{},"orbit":{"className":"OrbitMagic"},"brightness":{"model":"moon"},"wikilinks":{}})",
         "Orbit record: unknown className \"OrbitMagic\""},
        {"rotator without class", R"({"data":{},"brightness":{"model":"moon"},"wikilinks":{},"rotator":{}})",
         "Rotator record: \"className\" is missing"},
    };
    // The expected text is the whole message from the one bad record, while the good records on
    // either side contribute nothing.
    for (const auto& c : cases) {
        // The bad record sits between two good ones: nothing of the file is decoded.
        EXPECT_EQ(decodeError(file(std::string(kMinimal) + "," + c.record + "," + kMinimal)), c.message)
            << c.what;
    }
}

TEST(MovingObjectCodable, FileRootRules) {
    // A root key spelled with a capital, a fractional version and a non-object record each make
    // the whole file fail.
    EXPECT_NE(decodeError(R"({"Version": 3, "objects": []})"), "");
    EXPECT_NE(decodeError(R"({"version": 3.5, "objects": []})"), "");
    EXPECT_NE(decodeError(R"({"version": 3, "objects": [1]})"), "");
    const auto empty = DecodedAsteroidsFile::decode(R"({"version": 3, "objects": []})");
    EXPECT_EQ(empty.version, 3);
    ASSERT_TRUE(empty.objects);
    EXPECT_TRUE(empty.objects->empty());
    // Only "objects" was given, so the satellites list stays absent rather than empty.
    EXPECT_FALSE(empty.satellites);
    // A record without names decodes; the file keeps its other records.
    const auto kept = DecodedAsteroidsFile::decode(
        file(std::string(kMinimal) + R"(,{"names":{"common":{"default":"X"},"uniqueId":"a9"},"data":{},)"
                                     R"("brightness":{"model":"asteroid"},"wikilinks":{},"color":[0.5,1]})"));
    ASSERT_EQ(kept.objects->size(), 2u);
    EXPECT_EQ(kept.objects->at(1).names->uniqueId, "a9");
    // A two-number colour still decodes, so decoding does not check the colour's length.
    EXPECT_EQ(kept.objects->at(1).color->size(), 2u);
}

TEST(MovingObjectCodable, APreparedFileServesOnlyTheSameBytesOnce) {
    const std::string one = file(kMinimal);
    const std::string two = R"({"version": 3, "satellites": []})";
    const std::string badRecord = R"({"version": 3, "objects": [{"names": 1}]})";
    // The two preparations after this one fail to decode. The test later takes `one` successfully,
    // so those failures leave `one` waiting.
    DecodedAsteroidsFile::prepare(one);
    DecodedAsteroidsFile::prepare("not json");
    DecodedAsteroidsFile::prepare(badRecord);
    // These bytes were never prepared, so nothing is handed out for them.
    EXPECT_FALSE(DecodedAsteroidsFile::takePrepared(two));
    EXPECT_FALSE(DecodedAsteroidsFile::takePrepared("not json"));
    // Bytes that failed to prepare give nothing to take.
    EXPECT_FALSE(DecodedAsteroidsFile::takePrepared(badRecord));
    // Taken once; the same bytes then decode again, to the same file.
    const auto taken = DecodedAsteroidsFile::takePrepared(one);
    ASSERT_TRUE(taken && taken->objects);
    EXPECT_EQ(taken->objects->size(), 1u);
    // A prepared file is handed out once; the second take finds nothing.
    EXPECT_FALSE(DecodedAsteroidsFile::takePrepared(one));
    // After the take, ordinary decoding of the same bytes still works and gives the same single
    // record.
    EXPECT_EQ(DecodedAsteroidsFile::decode(one).objects->size(), 1u);
    EXPECT_NE(decodeError(badRecord), "");
    DecodedAsteroidsFile::prepare(two);
    DecodedAsteroidsFile::discardPrepared();
    // discardPrepared drops the waiting file, so a take with the matching bytes finds nothing.
    EXPECT_FALSE(DecodedAsteroidsFile::takePrepared(two));
}

TEST(MovingObjectCodable, SafeResourceNames) {
    EXPECT_EQ(safeResourceName("cometThumb"), "cometThumb");
    // As these cases show, path separators, spaces and leading dots are dropped while a later dot
    // stays. A name of only a slash becomes empty.
    EXPECT_EQ(safeResourceName("../../etc/passwd"), "etcpasswd");
    EXPECT_EQ(safeResourceName(".hidden name.png"), "hiddenname.png");
    EXPECT_EQ(safeResourceName("/"), "");
}

// Every built-in moving-object file decodes, each body with an identifier of its own.
TEST(MovingObjectCodable, BuiltInFilesDecode) {
    // One set across all five files, so an identifier repeated in two different files fails too.
    std::set<std::string> ids;
    for (const char* name : {"planets", "moons", "asteroids", "comets", "satellites"}) {
        auto path = bundleResource(name, "json");
        ASSERT_TRUE(path) << name;
        const auto decoded = DecodedAsteroidsFile::decode(*readFile(*path));
        EXPECT_EQ(decoded.version, 3) << name;
        // Each file carries its records under either "objects" or "satellites". The satellite list
        // is read when "objects" is absent.
        const auto& records = decoded.objects ? *decoded.objects : *decoded.satellites;
        EXPECT_FALSE(records.empty()) << name;
        for (const auto& r : records) {
            ASSERT_TRUE(r.names) << name;
            EXPECT_TRUE(ids.insert(r.names->uniqueId).second) << r.names->uniqueId;
            // Every bundled record must have an orbit as well as names.
            EXPECT_TRUE(r.orbit) << r.names->uniqueId;
        }
    }
    // Checks that the Earth, the Moon and Ceres-style ids are present, and that no bundled file
    // uses the identifier a134340.
    EXPECT_TRUE(ids.count("p3") && ids.count("m301") && ids.count("a1") && !ids.count("a134340"));
}

TEST(MovingObjectCodable, PlanetFileOrderAndModels) {
    const auto planets = DecodedAsteroidsFile::decode(*readFile(*bundleResource("planets", "json")));
    const auto& p = *planets.objects;
    ASSERT_EQ(p.size(), 9u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The planet file lists p1 to p9 in order, and each orbit's index equals its position plus
        // one (for example p[4] has index 5).
        EXPECT_EQ(p[i].names->uniqueId, "p" + std::to_string(i + 1));
        EXPECT_EQ(p[i].orbit->className, OrbitCodable::ClassName::de404);
        EXPECT_EQ(p[i].orbit->index, int(i + 1));
        ASSERT_TRUE(p[i].rotator);
    }
    // Index 2 is the third planet, whose default common name is Earth.
    EXPECT_EQ(p[2].names->common.at("default"), "Earth");
    EXPECT_EQ(p[2].rotator->className, RotatorCodable::ClassName::de404);
    // The Earth's spin: one sidereal day of 0.99726957 mean solar days (IERS Conventions).
    EXPECT_NEAR(*p[2].rotator->rotationalPeriod, 0.99726957, 1e-8);
    // Jupiter's pole from the IAU 2015 elements: RA 268.056595 deg at J2000.
    EXPECT_NEAR(p[4].rotator->poleRA->at(0), 268.056595 * M_PI / 180, 1e-12);
    // The moons file begins with m301, whose orbit names p3 as its parent.
    const auto moons = DecodedAsteroidsFile::decode(*readFile(*bundleResource("moons", "json")));
    EXPECT_EQ(moons.objects->front().names->uniqueId, "m301");
    EXPECT_EQ(moons.objects->front().orbit->parentId, "p3");
}
