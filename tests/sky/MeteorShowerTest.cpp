#include <cmath>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "foundation/PropertyList.h"
#include "foundation/Time.h"
#include "sky/MeteorShower.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kJan1of2027 = 2461406.5; // 1 January 2027, 0h UT

Value showerEntry(double start, double peak, double end, double zhr) {
    ValueDict d;
    d["name"] = Value("Perseids");
    d["startDate"] = Value(start);
    d["peakDate"] = Value(peak);
    d["endDate"] = Value(end);
    d["solarLongitude"] = Value(139.703);
    d["ra"] = Value(48.0);
    d["dec"] = Value(58.0);
    d["speed"] = Value(59.4);
    d["zhr"] = Value(zhr);
    d["wikilinks"] = Value(ValueDict{{"en", Value("Perseids")}});
    return Value(d);
}

struct MeteorShowerFixture : ::testing::Test {
    std::shared_ptr<FakeSkyViewState> view = std::make_shared<FakeSkyViewState>();
    void SetUp() override {
        SkyViewState::setShared(view);
        // The showers start without a home planet, whatever an earlier test of the process placed.
        setHomePlanet(nullptr);
    }
    void TearDown() override {
        SkyViewState::setShared(nullptr);
        setHomePlanet(nullptr);
        CelestialObject::setUniqueIdSources({});
        MeteorShower::meteorShowers().clear();
    }
    // The sky view's date at an activity day number.
    void setDay(double d) { view->jd = 2455197.5 + d; }
};

} // namespace

TEST_F(MeteorShowerFixture, TableEntry) {
    auto s = MeteorShower::initWithMeteorShowerDictionary(showerEntry(197.5, 223.5, 235.5, 150));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->index, -1);
    EXPECT_NEAR(s->solarLongitude, 139.703 * 0.017453292519943295, 1e-12);
    // RA 48 deg, Dec +58 deg on the sky sphere.
    EXPECT_NEAR(s->_position.length(), 100, 1e-9);
    EXPECT_NEAR(std::asin(s->_position[2] / 100) / 0.017453292519943295, 58, 1e-9);
    EXPECT_EQ(s->speedString(), "59.4 km/s");
    EXPECT_EQ(s->zhrString(), "150 meteor/hour");
    EXPECT_EQ(s->summaryFieldsFromPosition(Vec3d())[0], "Meteor shower");
    EXPECT_EQ(s->categoryThumbnail()->name, "meteorShowerStrongThumb");
    EXPECT_FALSE(s->distanceIsMeaningful());

    // Wrong kinds count as missing; no dictionary makes no shower.
    ValueDict wrong{{"zhr", Value("120")}, {"name", Value(3)}};
    auto w = MeteorShower::initWithMeteorShowerDictionary(Value(wrong));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->frequency, 0);
    EXPECT_EQ(w->commonName, "");
    EXPECT_EQ(w->zhrString(), "?");
    EXPECT_EQ(w->categoryThumbnail()->name, "meteorShowerWeakThumb");
    EXPECT_FALSE(MeteorShower::initWithMeteorShowerDictionary(Value("Perseids")));
}

TEST_F(MeteorShowerFixture, ActivityDrivesPriorityAndRows) {
    auto s = MeteorShower::initWithMeteorShowerDictionary(showerEntry(350, 0, 10, 29.9));
    struct Case {
        double day;
        bool active;
    } cases[] = {{355, true}, {5, true}, {100, false}, {350, false}, {10, false}};
    struct : OctreeCamera {
        Vec3d eye() const override { return {}; }
        std::array<Vec3d, 4> frustumPlaneNormals() const override { return {}; }
        Vec2d project(const Vec3d&) const override { return {}; }
    } camera;
    for (const Case& c : cases) {
        setDay(c.day);
        EXPECT_EQ(s->visible(), c.active) << c.day;
        EXPECT_EQ(s->selectionPriority(camera) > 0, c.active) << c.day;
        EXPECT_EQ(s->tableCell().enabled, c.active) << c.day;
    }
    setDay(5);
    EXPECT_TRUE(s->tableEnabled());
    view->above = [](const Vec3d&) { return false; };
    EXPECT_FALSE(s->tableEnabled());

    // No peak day: no peak date, no dates, "?" in the list.
    EXPECT_FALSE(s->peakDate());
    EXPECT_EQ(s->dates(), "");
    EXPECT_EQ(s->tableCell().subText, "?");
    EXPECT_EQ(s->categoryThumbnail()->name, "meteorShowerWeakThumb");
}

TEST_F(MeteorShowerFixture, DisplayDates) {
    auto s = MeteorShower::initWithMeteorShowerDictionary(showerEntry(197.5, 223.5, 235.5, 150));
    EXPECT_EQ(s->dates(), "Aug 12 (Jul 17-Aug 24)");
    EXPECT_EQ(s->tableCell().subText, "Aug 12");
    EXPECT_EQ(s->zhrAndSpeed(), "ZHR: 150 meteor/hour  speed: 59.4 km/s");
}

TEST_F(MeteorShowerFixture, BuiltInTableAndIdentifiers) {
    MeteorShower::loadShowers();
    MeteorShower::registerUniqueIds();
    auto& list = MeteorShower::meteorShowers();
    ASSERT_GE(list.size(), 40u);
    EXPECT_EQ(list[0]->uniqueId(), "e0");
    EXPECT_EQ(CelestialObject::findByUniqueId("e0"), list[0]);
    EXPECT_EQ(CelestialObject::findByUniqueId("e" + std::to_string(list.size())), nullptr);

    // A table that is not an array leaves the list as it was.
    TempDir dir;
    writePropertyListFile(dir.path() / "m.plist", Value(ValueDict{}));
    std::size_t before = list.size();
    MeteorShower::loadShowersFromPath(dir.path() / "m.plist");
    EXPECT_EQ(MeteorShower::meteorShowers().size(), before);

    // The list order starts with the next peak: from 10 August, the Perseids (Aug 12) come first.
    auto sorted = MeteorShower::sortedByNextPeak(kJan1of2027 + 221);
    EXPECT_EQ(sorted.front()->commonName, "Perseids");
}

// The yearly peaks, from the Sun's longitude seen from a DE404 Earth, fall on the IMO dates of 2027.
TEST_F(MeteorShowerFixture, PeaksFallOnTheImoDates) {
    EXPECT_TRUE(MeteorShower::initWithMeteorShowerDictionary(showerEntry(197.5, 223.5, 235.5, 150))
                    ->appearancesFrom(kJan1of2027, kJan1of2027 + 365)
                    .empty()); // no home planet yet
    setHomePlanet(std::make_shared<TestEarth>());
    MeteorShower::loadShowers();

    // The IMO Meteor Shower Calendar's maxima (month, day) for the major showers.
    struct Case {
        const char* name;
        int month, day;
    } cases[] = {{"Quadrantids", 1, 4}, {"Lyrids", 4, 22},   {"η-Aquariids", 5, 5}, {"Perseids", 8, 12},
                 {"Orionids", 10, 22},  {"Leonids", 11, 17}, {"Geminids", 12, 14},  {"Ursids", 12, 22}};
    const int daysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    for (const Case& c : cases) {
        MeteorShowerPtr shower;
        for (const auto& s : MeteorShower::meteorShowers())
            if (s->commonName == c.name) shower = s;
        ASSERT_TRUE(shower) << c.name;
        auto alerts = shower->appearancesFrom(kJan1of2027, kJan1of2027 + 365);
        ASSERT_EQ(alerts.size(), 1u) << c.name;
        // Noon UT of the IMO date; the notification is 21:00 (UT here) of the night nearest the peak.
        double imoDate = kJan1of2027 + daysBeforeMonth[c.month - 1] + c.day - 1 + 0.5;
        double notified = julianDate(alerts[0].startDate);
        EXPECT_NEAR(notified, imoDate, 1.5) << c.name;
        EXPECT_NEAR(notified - std::floor(notified), 0.375, 1e-6) << c.name;
    }
    // Every built-in shower: its peak within a day of its table date.
    for (const auto& s : MeteorShower::meteorShowers()) {
        auto alerts = s->appearancesFrom(kJan1of2027, kJan1of2027 + 365);
        ASSERT_EQ(alerts.size(), 1u) << s->commonName;
        EXPECT_NEAR(julianDate(alerts[0].startDate), kJan1of2027 + s->peakDay, 1.5) << s->commonName;
        EXPECT_EQ(alerts[0].targetId, s->uniqueId());
        EXPECT_EQ(alerts[0].topic, "meteorShowers");
        EXPECT_EQ(alerts[0].endDate, alerts[0].startDate);
    }
}

TEST_F(MeteorShowerFixture, NotificationRecord) {
    setHomePlanet(std::make_shared<TestEarth>());
    auto s = MeteorShower::initWithMeteorShowerDictionary(showerEntry(197.5, 223.5, 235.5, 150));
    s->index = 17;
    // From 1 January 2027 to late August 2028: the peaks of 2027 and 2028, a sidereal year apart.
    auto alerts = s->appearancesFrom(kJan1of2027, kJan1of2027 + 600);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NEAR(julianDate(alerts[1].startDate) - julianDate(alerts[0].startDate), 365.25, 1.0);
    const AlertRecord& a = alerts[0];
    EXPECT_EQ(a.name, "Perseids Meteor Shower");
    EXPECT_EQ(a.title, a.name);
    EXPECT_EQ(a.emoji, "\u2604\uFE0F");
    EXPECT_EQ(a.targetId, "e17");
    EXPECT_FALSE(a.iconName);
    ASSERT_TRUE(a.body);
    EXPECT_NE(a.body->find("maximum of 150 meteors per hour, traveling at 59 km/s"), std::string::npos)
        << *a.body;
    EXPECT_EQ(a.body->find("{"), std::string::npos);

    // Five hours behind UT in New York in August (daylight time: four): 21:00 there is 01:00 UT.
    std::string zone = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", "America/New_York", 1);
    tzset();
    auto local = s->appearancesFrom(kJan1of2027, kJan1of2027 + 365);
    setenv("TZ", zone.c_str(), 1);
    tzset();
    ASSERT_EQ(local.size(), 1u);
    double notified = julianDate(local[0].startDate);
    EXPECT_NEAR(notified - std::floor(notified), 0.5 + 1.0 / 24, 1e-6);
    EXPECT_NEAR(notified, julianDate(a.startDate), 0.5);

    s->solarLongitude = 0;
    EXPECT_TRUE(s->appearancesFrom(kJan1of2027, kJan1of2027 + 600).empty());
}
