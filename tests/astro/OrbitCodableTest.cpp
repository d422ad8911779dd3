#include <gtest/gtest.h>

#include "astro/OrbitCodable.h"
#include "astro/OrbitDE404.h"
#include "astro/OrbitKepler.h"

namespace orvella {
namespace {

OrbitCodable decode(const char* text) {
    return OrbitCodable::decode(nlohmann::json::parse(text));
}

TEST(OrbitCodable, DE404RecordWithDefaults) {
    auto orbit = makeOrbit(decode(R"({"className": "OrbitDE404"})"));
    auto de404 = std::dynamic_pointer_cast<OrbitDE404>(orbit);
    ASSERT_TRUE(de404);
    EXPECT_EQ(de404->index(), 0);
    EXPECT_EQ(de404->orbitalPeriod(), 0.0);

    auto moon = std::dynamic_pointer_cast<OrbitDE404>(
        makeOrbit(decode(R"({"className": "OrbitDE404", "index": 10, "orbitalPeriod": 27.3})")));
    ASSERT_TRUE(moon);
    EXPECT_EQ(moon->index(), 10);
    EXPECT_EQ(moon->orbitalPeriod(), 27.3); // the record's period, not the built-in one
}

TEST(OrbitCodable, KeplerRecordIgnoresOtherFields) {
    auto record = decode(R"({"className": "OrbitKepler", "periapsisEpoch": 2451000, "periapsisDistance": 0.5,
        "eccentricity": 0.9, "inclination": 10, "k": null, "line1": "1 25544U", "line2": "2 25544",
        "parentId": "sun", "somethingElse": [1, 2]})");
    EXPECT_EQ(record.periapsisEpoch, 2451000.0);
    EXPECT_EQ(record.k, std::nullopt); // null counts as absent
    EXPECT_EQ(record.parentId, "sun");
    auto kepler = std::dynamic_pointer_cast<OrbitKepler>(makeOrbit(record));
    ASSERT_TRUE(kepler);
    EXPECT_EQ(kepler->k, 1.0);
    EXPECT_NEAR(*kepler->inclination(), 10 * 0.017453292519943295, 1e-15);
}

TEST(OrbitCodable, DecodingErrors) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"index": 3})", "Orbit record: \"className\" is missing"},
        {R"({"className": "orbitkepler"})", "Orbit record: unknown className \"orbitkepler\""},
        {R"({"className": 3})", "Orbit record: \"className\" is not a string"},
        {R"({"className": "OrbitKepler", "eccentricity": "0.5"})",
         "Orbit record: \"eccentricity\" is not a number"},
        {R"({"className": "OrbitDE404", "index": 2.5})", "Orbit record: \"index\" is not an integer"},
        {R"({"className": "OrbitSGP4", "line1": 7})", "Orbit record: \"line1\" is not a string"},
        {R"({"className": "OrbitDE404", "index": 11})",
         "Orbit record: OrbitDE404 index 11 is outside 0...10"},
        {R"({"className": "OrbitDE404", "index": -1})",
         "Orbit record: OrbitDE404 index -1 is outside 0...10"},
        {R"([1, 2])", "Orbit record: not a JSON object"},
    };
    for (const Case& c : cases) {
        try {
            decode(c.json);
            ADD_FAILURE() << c.json << " decoded";
        } catch (const DecodingError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(OrbitCodable, EncodesPresentFieldsInOrder) {
    auto record =
        decode(R"({"eccentricity": 0.25, "className": "OrbitKepler", "periapsisEpoch": 2451545.5})");
    EXPECT_EQ(record.encode().dump(),
              R"({"className":"OrbitKepler","periapsisEpoch":2451545.5,"eccentricity":0.25})");

    OrbitCodable full = decode(R"({"className": "OrbitSGP4", "line2": "b", "line1": "a", "index": 4,
        "parentId": "earth"})");
    EXPECT_EQ(full.encode().dump(),
              R"({"className":"OrbitSGP4","parentId":"earth","index":4,"line1":"a","line2":"b"})");
    EXPECT_EQ(OrbitCodable::decode(full.encode()), full);
}

} // namespace
} // namespace orvella
