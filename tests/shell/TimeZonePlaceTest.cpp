#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <numbers>

#include "ScopedTimeZone.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "astro/Location.h"
#include "catalog/City.h"
#include "catalog/Connection.h"
#include "foundation/Time.h"
#include "platform/ZoneTable.h"
#include "shell/InfoBar.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "shell/TimeZonePlace.h"
#include "sky/MovingObject.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/Label.h"

using namespace orvella;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

using test::utcDate;

std::shared_ptr<Location> at(double latitude, double longitude) {
    if (MovingObject::planets().empty()) MovingObject::loadPlanets();
    return std::make_shared<Location>(latitude * kDeg, longitude * kDeg, MovingObject::homePlanet());
}

// Puts the shared observer back after the test.
struct SharedObserver : ::testing::Test {
    std::shared_ptr<Location> saved;
    void SetUp() override {
        if (MovingObject::planets().empty()) MovingObject::loadPlanets();
        saved = Location::current();
    }
    void TearDown() override { Location::setCurrent(saved); }
};

} // namespace

TEST(TimeZonePlace, AZonesPlaceFromTheSystemsTableNamedFromTheCities) {
    const ZoneTable zones;
    ASSERT_FALSE(zones.empty());
    auto cities = City::openDatabase();
    ASSERT_TRUE(cities);
    const struct {
        const char* zone;
        const char* name;
        double latitude, longitude;
    } cases[] = {
        {"Europe/London", "London", 51.5083, -0.1253},
        {"Australia/Sydney", "Sydney", -33.8667, 151.2167},
        {"America/New_York", "New York", 40.7142, -74.0064},
        {"Asia/Calcutta", "Kolkata", 22.5333, 88.3667}, // an old name, linked to Asia/Kolkata
    };
    for (const auto& c : cases) {
        auto place = placeOfTimeZone(c.zone, zones, cities.get());
        ASSERT_TRUE(place) << c.zone;
        EXPECT_EQ(place->name, c.name) << c.zone;
        EXPECT_NEAR(place->latitude, c.latitude, 0.01) << c.zone;
        EXPECT_NEAR(place->longitude, c.longitude, 0.01) << c.zone;
    }
    // Zones without a place.
    for (const char* zone : {"UTC", "Etc/UTC", "Etc/GMT-3", ""})
        EXPECT_FALSE(placeOfTimeZone(zone, zones, cities.get())) << zone;
}

TEST(TimeZonePlace, WithoutTheSystemsTableTheZonesCityComesFromTheCities) {
    test::TempDir empty;
    const ZoneTable none(empty.path());
    auto cities = City::openDatabase();
    ASSERT_TRUE(cities);
    auto london = placeOfTimeZone("Europe/London", none, cities.get());
    ASSERT_TRUE(london);
    EXPECT_EQ(london->name, "London");
    EXPECT_NEAR(london->latitude, 51.5, 0.1);
    EXPECT_NEAR(london->longitude, -0.1, 0.2);
    auto sydney = placeOfTimeZone("Australia/Sydney", none, cities.get());
    ASSERT_TRUE(sydney);
    EXPECT_NEAR(sydney->latitude, -33.9, 0.1);
    EXPECT_FALSE(placeOfTimeZone("UTC", none, cities.get()));
    EXPECT_FALSE(placeOfTimeZone("Etc/GMT+5", none, cities.get()));
    EXPECT_FALSE(placeOfTimeZone("Europe/London", none, nullptr));
}

TEST_F(SharedObserver, WithoutAStoredPlaceTheObserverStartsAtTheZonesPlace) {
    {
        test::ScopedTimeZone zone("Australia/Sydney");
        Location::setCurrent(nullptr);
        startFromTimeZonePlace(/*placeStored=*/false);
        auto observer = Location::current();
        EXPECT_NEAR(observer->latitude / kDeg, -33.8667, 0.01);
        EXPECT_NEAR(observer->longitude / kDeg, 151.2167, 0.01);
        EXPECT_EQ(observer->name(), "Sydney");
        EXPECT_TRUE(observer->useLocationManager); // location services stay on
        // Moved away (a position from location services): the name goes.
        observer->setWithLongitude(observer->longitude + 0.01, observer->latitude);
        EXPECT_EQ(observer->name(), "");
    }
    {
        // A stored place keeps its place; it is named when it is the zone's.
        test::ScopedTimeZone zone("Europe/London");
        Location::setCurrent(at(51.5083, -0.1253));
        startFromTimeZonePlace(/*placeStored=*/true);
        EXPECT_EQ(Location::current()->name(), "London");
        Location::setCurrent(at(48.8566, 2.3522));
        startFromTimeZonePlace(/*placeStored=*/true);
        EXPECT_NEAR(Location::current()->latitude / kDeg, 48.8566, 1e-9);
        EXPECT_EQ(Location::current()->name(), "");
    }
    {
        test::ScopedTimeZone zone("UTC");
        Location::setCurrent(nullptr);
        startFromTimeZonePlace(/*placeStored=*/false);
        EXPECT_EQ(Location::current()->latitude, 0);
        EXPECT_EQ(Location::current()->longitude, 0);
    }
}

// A first start in a zone that zone1970.tab merges into another country's (Kuwait into Riyadh, the Isle
// of Man into London) starts at that zone's own place, not at 0° N 0° E.
TEST_F(SharedObserver, AFirstStartInEveryZoneOfTheSystemsTableHasAPlace) {
    const struct {
        const char* zone;
        double latitude, longitude;
    } cases[] = {
        {"Asia/Kuwait", 29.333, 47.983},       {"Asia/Bahrain", 26.383, 50.583},
        {"Europe/Isle_of_Man", 54.15, -4.467}, {"Indian/Reunion", -20.867, 55.467},
        {"Europe/Berlin", 52.5, 13.367}, // a zone of zone1970.tab
    };
    for (const auto& c : cases) {
        test::ScopedTimeZone zone(c.zone);
        Location::setCurrent(nullptr);
        startFromTimeZonePlace(/*placeStored=*/false);
        auto observer = Location::current();
        EXPECT_NEAR(observer->latitude / kDeg, c.latitude, 0.01) << c.zone;
        EXPECT_NEAR(observer->longitude / kDeg, c.longitude, 0.01) << c.zone;
        EXPECT_FALSE(observer->name().empty()) << c.zone;
    }
}

TEST(TimeZonePlace, TimesNameTheComputersZoneWhenThePlaceLiesInAnother) {
    const struct {
        const char* computer;
        double latitude, longitude;
        Date date;
        const char* note; // nothing when ""
    } cases[] = {
        {"Europe/Berlin", 48.137, 11.575, utcDate(2026, 1, 15, 12), ""},      // Munich: the same zone's time
        {"Europe/Berlin", 40.714, -74.006, utcDate(2026, 1, 15, 12), "CET"},  // New York
        {"Europe/Berlin", 40.714, -74.006, utcDate(2026, 7, 15, 12), "CEST"}, // in summer
        {"Asia/Almaty", 43.25, 76.95, utcDate(2026, 6, 1, 12), ""},           // Almaty itself
        {"Asia/Almaty", 55.75, 37.62, utcDate(2026, 6, 1, 12), "UTC+5"},      // Moscow
        {"UTC", 48.857, 2.352, utcDate(2000, 1, 1, 12), "UTC"},               // Paris
        {"UTC", 51.508, -0.125, utcDate(2026, 1, 15, 12), ""},                // London in winter
        {"UTC", 0, 0, utcDate(2026, 1, 15, 12), ""},
    };
    for (const auto& c : cases) {
        test::ScopedTimeZone zone(c.computer);
        const auto note = otherZoneNote(*at(c.latitude, c.longitude), c.date);
        EXPECT_EQ(note.value_or(""), c.note) << c.computer << " at " << c.latitude << ", " << c.longitude;
    }
}

TEST(TimeZonePlace, TheInfoBarNamesThePlaceAndTheZoneOfItsTimes) {
    test::ScopedTimeZone zone("Europe/Berlin");
    auto newYork = at(40.7142, -74.0064);
    const double jd = julianDate(utcDate(2026, 1, 15, 12));
    EXPECT_EQ(InfoBar::text(InfoBarMode::location, *newYork, jd, Vec3d(1, 0, 0), 0), "40.714° N  74.006° W");
    newYork->setName("New York");
    EXPECT_EQ(InfoBar::text(InfoBarMode::location, *newYork, jd, Vec3d(1, 0, 0), 0),
              "New York  40.714° N  74.006° W");
    // 12:00 UTC is 1:00 PM in Berlin, the computer's zone, which the bar names.
    const auto time = InfoBar::text(InfoBarMode::time, *newYork, jd, Vec3d(1, 0, 0), 0);
    ASSERT_TRUE(time);
    EXPECT_NE(time->find("1:00"), std::string::npos) << *time;
    EXPECT_EQ(time->substr(time->size() - 4), " CET") << *time;
    const auto here = InfoBar::text(InfoBarMode::time, *at(52.52, 13.405), jd, Vec3d(1, 0, 0), 0);
    ASSERT_TRUE(here);
    EXPECT_EQ(here->find("CET"), std::string::npos) << *here;
}

// Luxor (Africa/Cairo) on 2 August 2027, 10:00 UTC: Egypt keeps summer time (UTC+3) since 2023, which
// ICU's own data (2022e) does not know. The time panel and the date picker of Settings > Time (Qt, the
// system's rules) show the same hour.
TEST_F(SharedObserver, TheTimePanelAndTheSettingsPickerShowTheSameLocalTime) {
    test::ensureApplication();
    test::ScopedTimeZone zone("Africa/Cairo");
    Location::setCurrent(at(25.687, 32.639));
    // Half a minute past, clear of the rounding of a Julian date.
    const Date moment{utcDate(2027, 8, 2, 10).secondsSinceReferenceDate + 30};
    auto clock = std::make_shared<PlainSkyClock>();
    clock->setNowFlag(false);
    clock->setJulianDate(julianDate(moment));
    auto panel = std::make_shared<TimeControlViewController>(clock);
    panel->view();
    panel->updateGUI();
    using Field = TimeControlViewController::Field;
    EXPECT_EQ(panel->labels()[std::size_t(Field::hour)]->text(), "13");
    EXPECT_EQ(panel->labels()[std::size_t(Field::minute)]->text(), "00");
    EXPECT_FALSE(panel->zoneLabel->isVisibleTo(panel->view())); // Luxor is in the computer's zone

    ui::DatePicker picker;
    picker.setMode(ui::DatePicker::Mode::time);
    picker.setDate(moment);
    EXPECT_EQ(picker.editor()->time().hour(), 13);
    // The panel's own time field as well.
    EXPECT_EQ(panel->timePicker->editor()->time().hour(), 13);

    // Seen from a computer in Almaty (UTC+5 since 2024), the panel shows Almaty's time and says so.
    test::ScopedTimeZone almaty("Asia/Almaty");
    panel->updateGUI();
    EXPECT_EQ(panel->labels()[std::size_t(Field::hour)]->text(), "15");
    EXPECT_TRUE(panel->zoneLabel->isVisibleTo(panel->view()));
    EXPECT_EQ(panel->zoneLabel->text(), "UTC+5");
}
