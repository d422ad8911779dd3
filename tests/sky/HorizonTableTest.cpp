// The rise, transit and set searches of the Sun and the Moon over a grid of places (latitudes -60 to +72)
// and local days (a year, every fifth day), against tests/fixtures/horizon/events.txt: every event within
// a second of the table, and the same days without an event.
//
// The table was written by the hourly bracketing search (ORVELLA_WRITE_HORIZON_TABLE=1 writes it anew
// from the search under test), so it guards the faster search against losing or moving any event,
// including the grazing days near the polar circles.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "astro/Location.h"
#include "foundation/Time.h"
#include "sky/Star.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kSunriseAltitude = -0.014835298641951801; // -0.85 degree
constexpr double kMoonriseAltitude = -0.8 * kDeg;
const char* const kTablePath = ORVELLA_FIXTURES_DIR "/horizon/events.txt";

struct HorizonRow {
    double latitude = 0, longitude = 0, start = 0;
    std::string body;
    std::string kind;
    double value = kNoDate;
};

// One line per event: latitude, longitude, window start (Julian date), body, kind, time or "-".
std::vector<HorizonRow> computeTable() {
    auto earth = std::make_shared<TestEarth>();
    setHomePlanet(earth);
    openFixtureStars();
    StarPtr sun = Star::getSun();
    auto moon = std::make_shared<TestMoon>(earth);
    const double latitudes[] = {-60, -45, -30, -15, 0, 15, 30, 45, 55, 60, 64, 66, 68, 70, 72};
    const double january1 = 2460676.5; // 2025 January 1, 0h UT
    std::vector<HorizonRow> rows;
    for (std::size_t i = 0; i < std::size(latitudes); ++i) {
        const double longitude = std::fmod(i * 47.0, 360.0) - 180.0;
        Location place(latitudes[i] * kDeg, longitude * kDeg, earth);
        for (int day = 0; day < 365; day += 5) {
            const double start = january1 + day - longitude / 360;
            const double end = start + 1;
            struct Body {
                const char* name;
                CelestialObject* object;
                double altitude;
            };
            for (const Body& b :
                 {Body{"sun", sun.get(), kSunriseAltitude}, Body{"moon", moon.get(), kMoonriseAltitude}}) {
                HorizonRow row{latitudes[i], longitude, start, b.name, "", kNoDate};
                row.kind = "rise";
                row.value = b.object->riseTimeAtLocation(place, b.altitude, start, end);
                rows.push_back(row);
                row.kind = "transit";
                row.value = b.object->transitTimeAtLocation(place, start, end);
                rows.push_back(row);
                row.kind = "set";
                row.value = b.object->setTimeAtLocation(place, b.altitude, start, end);
                rows.push_back(row);
            }
        }
    }
    setHomePlanet(nullptr);
    return rows;
}

std::string format(const HorizonRow& r) {
    char line[160];
    if (r.value == kNoDate)
        std::snprintf(line, sizeof line, "%.1f %.1f %.9f %s %s -", r.latitude, r.longitude, r.start,
                      r.body.c_str(), r.kind.c_str());
    else
        std::snprintf(line, sizeof line, "%.1f %.1f %.9f %s %s %.9f", r.latitude, r.longitude, r.start,
                      r.body.c_str(), r.kind.c_str(), r.value);
    return line;
}

} // namespace

TEST(HorizonTable, EveryEventWithinASecondOfTheTable) {
    const std::vector<HorizonRow> rows = computeTable();
    if (std::getenv("ORVELLA_WRITE_HORIZON_TABLE")) {
        std::ofstream out(kTablePath);
        for (const HorizonRow& r : rows)
            out << format(r) << "\n";
        GTEST_SKIP() << "wrote " << kTablePath;
    }
    std::ifstream in(kTablePath);
    ASSERT_TRUE(in) << kTablePath;
    std::string line;
    std::size_t index = 0, events = 0, none = 0;
    while (std::getline(in, line)) {
        ASSERT_LT(index, rows.size());
        const HorizonRow& r = rows[index++];
        std::istringstream fields(line);
        double latitude, longitude, start;
        std::string body, kind, value;
        fields >> latitude >> longitude >> start >> body >> kind >> value;
        SCOPED_TRACE(line);
        ASSERT_EQ(body, r.body);
        ASSERT_EQ(kind, r.kind);
        ASSERT_NEAR(start, r.start, 1e-8);
        if (value == "-") {
            ++none;
            EXPECT_EQ(r.value, kNoDate) << format(r);
        } else {
            ++events;
            ASSERT_NE(r.value, kNoDate) << format(r);
            EXPECT_NEAR((r.value - std::stod(value)) * 86400, 0, 1.0) << format(r);
        }
    }
    EXPECT_EQ(index, rows.size());
    // The grid holds polar days and nights as well as ordinary ones.
    EXPECT_GT(events, 5000u);
    EXPECT_GT(none, 100u);
}
