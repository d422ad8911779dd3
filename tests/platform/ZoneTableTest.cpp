#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "platform/ZoneTable.h"

using namespace orvella;

TEST(ZoneTable, ReadsPlacesCountriesAndLinks) {
    test::TempDir folder;
    std::ofstream(folder.path() / "zone1970.tab")
        << "# comment\n"
        << "GB,GG,IM,JE\t+513030-0000731\tEurope/London\n"
        << "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales (most areas)\n"
        << "IN\t+2232+08822\tAsia/Kolkata\n"
        << "XX\tnot-a-place\tBroken/Row\n";
    std::ofstream(folder.path() / "tzdata.zi") << "Z Asia/Kolkata 5:53:28 - LMT 1854 Jun 28\n"
                                               << "L Asia/Kolkata Asia/Calcutta\n"
                                               << "L Etc/UTC UTC\n";
    const ZoneTable table(folder.path());
    auto london = table.place("Europe/London");
    ASSERT_TRUE(london);
    EXPECT_NEAR(london->latitude, 51 + 30 / 60.0 + 30 / 3600.0, 1e-9);
    EXPECT_NEAR(london->longitude, -(7 / 60.0 + 31 / 3600.0), 1e-9);
    EXPECT_EQ(london->countries, (std::vector<std::string>{"GB", "GG", "IM", "JE"}));
    EXPECT_EQ(london->cityName(), "London");
    auto sydney = table.place("Australia/Sydney");
    ASSERT_TRUE(sydney);
    EXPECT_NEAR(sydney->latitude, -(33 + 52 / 60.0), 1e-9);
    EXPECT_NEAR(sydney->longitude, 151 + 13 / 60.0, 1e-9);
    // An old name follows its link; a zone without a place and an unknown or broken row give nothing.
    ASSERT_TRUE(table.place("Asia/Calcutta"));
    EXPECT_EQ(table.place("Asia/Calcutta")->zone, "Asia/Kolkata");
    EXPECT_FALSE(table.place("UTC"));
    EXPECT_FALSE(table.place("Broken/Row"));
    EXPECT_FALSE(table.place("Mars/Olympus_Mons"));
    // The nearest zone place: Manchester is London's, Canberra Sydney's.
    EXPECT_EQ(table.nearest(53.48, -2.24)->zone, "Europe/London");
    EXPECT_EQ(table.nearest(-35.28, 149.13)->zone, "Australia/Sydney");
    const ZonePlace newYork{"America/New_York", {}, 0, 0};
    EXPECT_EQ(newYork.cityName(), "New York");
}

// Zones that zone1970.tab merges into another country's zone keep their own row in zone.tab; old names
// come as tzdata.zi links, "Link" lines of a backward file, or symbolic links in the folder.
TEST(ZoneTable, ZonesLeftOutOfZone1970ComeFromZoneTabAndLinks) {
    test::TempDir folder;
    std::ofstream(folder.path() / "zone1970.tab") << "SA,AQ,KW,YE\t+2438+04643\tAsia/Riyadh\n";
    std::ofstream(folder.path() / "zone.tab") << "# zone.tab\n"
                                              << "KW\t+2920+04759\tAsia/Kuwait\n"
                                              << "SA\t+0000+00000\tAsia/Riyadh\n" // zone1970.tab's row wins
                                              << "RE\t-2052+05528\tIndian/Reunion\n";
    std::ofstream(folder.path() / "backward") << "# Link\tTARGET\tLINK-NAME\n"
                                              << "Link\tIndian/Reunion\tIndian/Old_Reunion\t# an old name\n";
    std::filesystem::create_directories(folder.path() / "Asia");
    std::filesystem::create_symlink("Riyadh", folder.path() / "Asia" / "Aden");
    const ZoneTable table(folder.path());
    const struct {
        const char* name;
        const char* zone;
        double latitude, longitude;
    } cases[] = {
        {"Asia/Kuwait", "Asia/Kuwait", 29 + 20 / 60.0, 47 + 59 / 60.0},
        {"Asia/Riyadh", "Asia/Riyadh", 24 + 38 / 60.0, 46 + 43 / 60.0},
        {"Indian/Reunion", "Indian/Reunion", -(20 + 52 / 60.0), 55 + 28 / 60.0},
        {"Indian/Old_Reunion", "Indian/Reunion", -(20 + 52 / 60.0), 55 + 28 / 60.0},
        {"Asia/Aden", "Asia/Riyadh", 24 + 38 / 60.0, 46 + 43 / 60.0},
    };
    for (const auto& c : cases) {
        auto place = table.place(c.name);
        ASSERT_TRUE(place) << c.name;
        EXPECT_EQ(place->zone, c.zone) << c.name;
        EXPECT_NEAR(place->latitude, c.latitude, 1e-9) << c.name;
        EXPECT_NEAR(place->longitude, c.longitude, 1e-9) << c.name;
    }
    EXPECT_EQ(table.place("Asia/Kuwait")->countries, std::vector<std::string>{"KW"});
    // A link leading out of the folder is no zone.
    std::filesystem::create_symlink("/etc/hostname", folder.path() / "Asia" / "Outside");
    EXPECT_FALSE(table.place("Asia/Outside"));
    EXPECT_FALSE(table.place("../zone.tab"));
}

TEST(ZoneTable, AFolderWithoutTheTableIsEmpty) {
    test::TempDir folder;
    const ZoneTable table(folder.path());
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.place("Europe/London"));
    EXPECT_FALSE(table.nearest(51.5, 0));
}

TEST(ZoneTable, CoordinatesInIso6709) {
    const struct {
        const char* text;
        double latitude, longitude;
    } good[] = {
        {"+4043-07400", 40 + 43 / 60.0, -74},
        {"-3352+15113", -(33 + 52 / 60.0), 151 + 13 / 60.0},
        {"+513030-0000731", 51.508333333333333, -0.12527777777777777},
    };
    for (const auto& c : good) {
        auto parsed = ZoneTable::parseCoordinates(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_NEAR(parsed->first, c.latitude, 1e-9) << c.text;
        EXPECT_NEAR(parsed->second, c.longitude, 1e-9) << c.text;
    }
    for (const char* bad : {"", "+4043", "4043-07400", "+40a3-07400", "+9143-07400", "+4043-0740"})
        EXPECT_FALSE(ZoneTable::parseCoordinates(bad)) << bad;
}

// The system's own table (tzdata): the places the first start uses.
TEST(ZoneTable, TheSystemsTableHasTheZonesPlaces) {
    const ZoneTable table;
    ASSERT_FALSE(table.empty()) << "no zone1970.tab in " << ZoneTable::systemFolder();
    auto london = table.place("Europe/London");
    ASSERT_TRUE(london);
    EXPECT_NEAR(london->latitude, 51.508, 0.01);
    EXPECT_NEAR(london->longitude, -0.125, 0.01);
    auto sydney = table.place("Australia/Sydney");
    ASSERT_TRUE(sydney);
    EXPECT_NEAR(sydney->latitude, -33.87, 0.01);
    EXPECT_NEAR(sydney->longitude, 151.22, 0.01);
    EXPECT_FALSE(table.place("UTC"));
    EXPECT_FALSE(table.place("Etc/UTC"));
    // Zones that zone1970.tab leaves out have their own places (zone.tab).
    const struct {
        const char* zone;
        double latitude, longitude;
    } leftOut[] = {
        {"Asia/Kuwait", 29.333, 47.983},
        {"Asia/Bahrain", 26.383, 50.583},
        {"Europe/Isle_of_Man", 54.15, -4.467},
        {"Indian/Reunion", -20.867, 55.467},
    };
    for (const auto& c : leftOut) {
        auto place = table.place(c.zone);
        ASSERT_TRUE(place) << c.zone;
        EXPECT_NEAR(place->latitude, c.latitude, 0.01) << c.zone;
        EXPECT_NEAR(place->longitude, c.longitude, 0.01) << c.zone;
    }
}
