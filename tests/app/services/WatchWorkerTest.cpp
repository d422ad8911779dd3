#include <cmath>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServicesTestSupport.h"
#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "app/services/WatchWorker.h"
#include "foundation/Time.h"
#include "sky/Star.h"

using namespace orvella;

namespace {
constexpr double kMinute = 60;

// Seconds since the reference date of a UTC calendar moment (Gregorian).
Date utc(int y, int m, int d, int h = 0, int min = 0) {
    int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
    long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return dateFromJulianDate(double(jdn) - 0.5 + (h + min / 60.0) / 24.0);
}

struct Watch : ::testing::Test {
    std::shared_ptr<test::TestEarth> earth = std::make_shared<test::TestEarth>();
    StarPtr sun;
    void SetUp() override {
        setHomePlanet(earth);
        if (!Star::getSun()) {
            ASSERT_TRUE(Star::loadStarsFrom(test::fixturePath("catalog")));
        }
        sun = Star::getSun();
        ASSERT_TRUE(sun);
    }
    void TearDown() override {
        Location::setCurrent(nullptr);
        setHomePlanet(nullptr);
    }
    Location at(double latDeg, double lonDeg) {
        return Location(latDeg * test::kDeg, lonDeg * test::kDeg, earth);
    }
};
} // namespace

// Published times for London (51.51 N, 0.13 W) on 2025 June 21 (timeanddate.com, NOAA solar calculator):
// sunrise 04:43, solar noon 13:02, sunset 21:21 British Summer Time (UTC + 1).
TEST_F(Watch, LondonAtMidsummerAgreesWithPublishedTimes) {
    auto times = WatchWorker::sunTimes(*sun, at(51.5074, -0.1278), utc(2025, 6, 21, 10));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times.at("sunrise").secondsSinceReferenceDate,
                utc(2025, 6, 21, 3, 43).secondsSinceReferenceDate, kMinute);
    EXPECT_NEAR(times.at("suntransit").secondsSinceReferenceDate,
                utc(2025, 6, 21, 12, 2).secondsSinceReferenceDate, kMinute);
    EXPECT_NEAR(times.at("sunset").secondsSinceReferenceDate,
                utc(2025, 6, 21, 20, 21).secondsSinceReferenceDate, kMinute);
}

// Tromsø (69.65 N, 18.96 E) has the midnight Sun at midsummer: no rising, no setting, only the transit.
TEST_F(Watch, TromsoAtMidsummerHasNoSunriseKey) {
    auto times = WatchWorker::sunTimes(*sun, at(69.6492, 18.9553), utc(2025, 6, 21, 10));
    EXPECT_EQ(times.count("sunrise"), 0u);
    EXPECT_EQ(times.count("sunset"), 0u);
    // The Sun crosses the meridian twice while up (local noon 10:46 UTC, local midnight 22:46 UTC); the
    // transit search reports one of them.
    ASSERT_EQ(times.count("suntransit"), 1u);
    const double transit = times.at("suntransit").secondsSinceReferenceDate;
    const double noon = utc(2025, 6, 21, 10, 46).secondsSinceReferenceDate;
    EXPECT_NEAR(std::fmod(transit - noon + 3600, 43200), 3600, 2 * kMinute);
}

TEST_F(Watch, WritesTheContextFileOnlyWhenEverythingIsReady) {
    test::TempDir dir;
    const auto file = dir.path() / "context.json";
    FileWatchSession unpaired(std::filesystem::path{});
    WatchWorker idle(&unpaired);
    {
        test::LogCapture log;
        EXPECT_FALSE(idle.sendDataAt(utc(2025, 6, 21, 10)));
        EXPECT_EQ(log.count("not paired"), 1);
        EXPECT_EQ(log.count("\n"), 1); // that line only
    }

    FileWatchSession session(file);
    WatchWorker worker(&session);
    {
        test::LogCapture log;
        EXPECT_FALSE(worker.sendDataAt(utc(2025, 6, 21, 10)));
        EXPECT_EQ(log.count("not activated yet"), 1);
    }
    session.activate();
    Location::setCurrent(std::make_shared<Location>(0.0, 0.0, earth)); // (0, 0) counts as no place
    {
        test::LogCapture log;
        EXPECT_FALSE(worker.sendDataAt(utc(2025, 6, 21, 10)));
        EXPECT_EQ(log.count("location not valid"), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    Location::setCurrent(std::make_shared<Location>(at(69.6492, 18.9553)));
    test::LogCapture log;
    ASSERT_TRUE(worker.sendDataAt(utc(2025, 6, 21, 10)));
    auto written = nlohmann::json::parse(test::readTextFile(file));
    EXPECT_FALSE(written.contains("sunrise"));
    EXPECT_FALSE(written.contains("sunset"));
    ASSERT_TRUE(written.contains("suntransit"));
    EXPECT_EQ(written["suntransit"].get<std::string>().substr(0, 11), "2025-06-21T");
    EXPECT_EQ(log.count("sent data: suntransit"), 1);
    EXPECT_EQ(log.count("69."), 0); // the place stays out of the log
}
