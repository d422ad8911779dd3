#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "foundation/Interruption.h"
#include "sky/MovingObject.h"

using namespace orvella;

// Making the objects of a long list stops between its records once the work is no longer wanted (the end
// of the run, for a feed's answer), and makes them all otherwise.
TEST(InterruptedLoading, MakingALongListStopsBetweenRecordsOnceAsked) {
    test::openFixtureStars();
    std::vector<MovingObjectCodable> records;
    for (int i = 1; i <= 100; ++i) {
        const std::string id = "a" + std::to_string(i);
        records.push_back(MovingObjectCodable::decode(nlohmann::json::parse(
            R"({"names":{"common":{"default":")" + id + R"("},"uniqueId":")" + id +
            R"("},"data":{},"wikilinks":{},"brightness":{"model":"asteroid","H0":5},)"
            R"("orbit":{"className":"OrbitKepler","periapsisEpoch":2451545,"periapsisDistance":1,)"
            R"("k":0.0002959122082855911,"eccentricity":0.1}})")));
    }
    int asked = 0;
    {
        InterruptionScope scope([&] { return ++asked > 3; });
        EXPECT_THROW(MovingObject::movingObjectsFromFile(3, records, std::nullopt), WorkInterrupted);
    }
    EXPECT_LT(asked, 10);
    EXPECT_EQ(MovingObject::movingObjectsFromFile(3, records, std::nullopt).size(), records.size());
}
