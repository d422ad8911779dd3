#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "catalog/City.h"
#include "catalog/Cursor.h"
#include "foundation/Bundle.h"

using namespace orvella;

namespace {

// The fixture database written to a file, then opened the way the application opens the built-in one.
class CityFixture : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.path() / "cities.db";
        auto writer = Connection::open(path.string(), kOpenReadWriteCreate);
        ASSERT_TRUE(writer);
        writer->executescript(test::readTextFile(test::fixturePath("cities/fixture.sql")));
        writer.reset();
        db = City::openDatabase(path);
        ASSERT_TRUE(db);
    }
    std::vector<City> search(const std::string& prefix, const std::string& language = "en") {
        return City::search(*db, prefix, language);
    }
    test::TempDir dir;
    std::filesystem::path path;
    std::shared_ptr<Connection> db;
};

} // namespace

TEST(CityFlag, RegionalIndicatorsForEitherCase) {
    City city;
    EXPECT_EQ(city.flagEmoji(), "\U0001F1FA\U0001F1F8"); // the initial code is "US"
    city.country_code = "us";
    EXPECT_EQ(city.flagEmoji(), "\U0001F1FA\U0001F1F8");
    city.country_code = "De";
    EXPECT_EQ(city.flagEmoji(), "\U0001F1E9\U0001F1EA");
    for (const char* code : {"", "U", "1A", "U-",
                             "\xC3\x9C"
                             "S"}) {
        city.country_code = code;
        EXPECT_EQ(city.flagEmoji(), "") << code;
    }
}

TEST(CityPattern, WildcardsAndEscapeAreEscaped) {
    EXPECT_EQ(likePrefixPattern("ber"), "ber%");
    EXPECT_EQ(likePrefixPattern("a_b%c\\"), "a\\_b\\%c\\\\%");
    EXPECT_EQ(primaryLanguage("zh-Hans"), "zh");
    EXPECT_EQ(primaryLanguage("pt_BR"), "pt");
    EXPECT_EQ(primaryLanguage("fil"), "fil");
    EXPECT_EQ(primaryLanguage(""), "");
}

TEST_F(CityFixture, FoldedPrefixFindsThePlaceUnderAnyOfItsNames) {
    auto cities = search("munchen");
    ASSERT_EQ(cities.size(), 1u);
    const City& munich = cities[0];
    EXPECT_EQ(munich.name, "Munich");
    EXPECT_EQ(munich.admin_name, "Bavaria");
    EXPECT_EQ(munich.country_name, "Germany");
    EXPECT_EQ(munich.country_code, "DE");
    EXPECT_DOUBLE_EQ(munich.latitude, 48.13743);
    EXPECT_DOUBLE_EQ(munich.longitude, 11.57549);
    EXPECT_EQ(search("muni").size(), 1u);
    EXPECT_TRUE(search("munchenx").empty());
}

// City and region names come from the primary language, country names from the whole code first.
TEST_F(CityFixture, NamesInTheInterfaceLanguage) {
    struct Case {
        const char* language;
        const char* name;
        const char* region;
        const char* country;
    };
    for (const Case& c :
         {Case{"de", "München", "Bayern", "Deutschland"}, Case{"de-AT", "München", "Bayern", "Deutschland"},
          Case{"zh-Hans", "慕尼黑", "Bavaria", "德国"}, Case{"zh-Hant", "慕尼黑", "Bavaria", "德国 (zh)"},
          Case{"fr", "Munich", "Bavaria", "Germany"}, Case{"", "Munich", "Bavaria", "Germany"}}) {
        auto cities = search("munich", c.language);
        ASSERT_EQ(cities.size(), 1u) << c.language;
        EXPECT_EQ(cities[0].name, c.name) << c.language;
        EXPECT_EQ(cities[0].admin_name, c.region) << c.language;
        EXPECT_EQ(cities[0].country_name, c.country) << c.language;
    }
    auto springfield = search("springfield 150", "de");
    ASSERT_EQ(springfield.size(), 1u);
    EXPECT_EQ(springfield[0].name, "Springfield 150");
    EXPECT_EQ(springfield[0].admin_name, "Illinois");
    EXPECT_EQ(springfield[0].country_name, "Vereinigte Staaten");
}

TEST_F(CityFixture, MoreThanAHundredMatchesKeepTheMostPopulous) {
    auto cities = search("springfield");
    ASSERT_EQ(cities.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cities[i].name, "Springfield " + std::to_string(150 - i));
}

TEST_F(CityFixture, PatternCharactersMatchOnlyThemselves) {
    auto underscore = search("under_");
    ASSERT_EQ(underscore.size(), 1u);
    EXPECT_EQ(underscore[0].name, "Under_score");
    auto percent = search("100%");
    ASSERT_EQ(percent.size(), 1u);
    EXPECT_EQ(percent[0].name, "100% Town");
    auto backslash = search("back\\");
    ASSERT_EQ(backslash.size(), 1u);
    EXPECT_EQ(backslash[0].name, "Back\\slash");
    EXPECT_TRUE(search("%").empty());
    EXPECT_TRUE(search("_").empty());
}

TEST_F(CityFixture, PlaceWithoutRegionOrCountryNameIsFound) {
    auto cities = search("nowhere", "de");
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].name, "Nowhereville");
    EXPECT_EQ(cities[0].admin_name, "");
    EXPECT_EQ(cities[0].country_name, "");
    EXPECT_EQ(cities[0].country_code, "ZZ");
}

// The file is opened read-only: the search's temporary tables work, writes fail and leave no trace.
TEST_F(CityFixture, DatabaseIsReadOnly) {
    EXPECT_FALSE(db->execute("INSERT INTO cities VALUES (9, '', 'US', 0, 0, 1)"));
    EXPECT_FALSE(db->execute("CREATE TABLE extra (x)"));
    EXPECT_EQ(search("munich").size(), 1u);
    EXPECT_EQ(search("munich").size(), 1u); // the temporary tables of the first search were dropped
    auto count = db->execute("SELECT count(*) FROM temp.sqlite_master");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->next()->int64AtColumn(0), 0);
}

TEST(CityDatabase, MissingFileDoesNotOpen) {
    test::TempDir dir;
    EXPECT_FALSE(City::openDatabase(dir.path() / "none.db"));
}

// ---- the built-in database ----

TEST(BuiltInCities, MunichUnderItsGermanSpelling) {
    auto db = City::openDatabase();
    ASSERT_TRUE(db);
    auto cities = City::search(*db, "munchen", "en");
    ASSERT_FALSE(cities.empty());
    EXPECT_EQ(cities[0].name, "Munich");
    EXPECT_EQ(cities[0].country_code, "DE");
    EXPECT_EQ(cities[0].country_name, "Germany");
    EXPECT_NEAR(cities[0].latitude, 48.137, 0.01);
    EXPECT_NEAR(cities[0].longitude, 11.575, 0.01);
}

TEST(BuiltInCities, LocalisedCountryNames) {
    auto db = City::openDatabase();
    ASSERT_TRUE(db);
    struct Case {
        const char* language;
        const char* prefix;
        const char* country;
    };
    for (const Case& c : {Case{"de", "munich", "Deutschland"}, Case{"zh-Hans", "munich", "德国"},
                          Case{"zh-Hant", "munich", "德國"}, Case{"de", "zurich", "Schweiz"},
                          Case{"en", "sacramento", "United States"}}) {
        auto cities = City::search(*db, c.prefix, c.language);
        ASSERT_FALSE(cities.empty()) << c.prefix;
        EXPECT_EQ(cities[0].country_name, c.country) << c.language;
    }
    // Regions are named where the database knows them.
    auto sacramento = City::search(*db, "sacramento", "en");
    EXPECT_EQ(sacramento[0].admin_name, "California");
    EXPECT_EQ(sacramento[0].flagEmoji(), "\U0001F1FA\U0001F1F8");
}

TEST(BuiltInCities, MostPopulousHundredInOrder) {
    auto db = City::openDatabase();
    ASSERT_TRUE(db);
    auto cities = City::search(*db, "san", "en");
    ASSERT_EQ(cities.size(), 100u);
    for (std::size_t i = 1; i < cities.size(); ++i)
        EXPECT_GE(cities[i - 1].population, cities[i].population);
    EXPECT_GE(cities.back().population, 1000);
    // A literal underscore: no built-in name has one, although "san" has many matches with any letter there.
    EXPECT_TRUE(City::search(*db, "sa_", "en").empty());
    EXPECT_TRUE(City::search(*db, "%", "en").empty());
}
