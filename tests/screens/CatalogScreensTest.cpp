#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>

#include "../catalog/feeds/LoopbackServer.h"
#include "ScreensTestSupport.h"
#include "ScreensUsageSupport.h"
#include "app/Bookmark.h"
#include "catalog/Connection.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/PropertyList.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "screens/BackgroundSearch.h"
#include "screens/BookmarksController.h"
#include "screens/CatalogRootViewController.h"
#include "screens/CatalogSupport.h"
#include "screens/CelestialObjectTableViewController.h"
#include "screens/MoonsViewController.h"
#include "screens/ObjectLists.h"
#include "screens/ObjectScreensRegistry.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/Exoplanet.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/ObjectScreens.h"
#include "sky/Star.h"
#include "ui/TableViewCell.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/RefreshControl.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TextField.h"

using namespace orvella;
using namespace orvella::test;

namespace {

void drain() {
    if (auto* q = manualMainQueue()) q->advance(2);
    QCoreApplication::processEvents();
}

// Runs the main queue until the condition holds (searches end on their own thread).
bool pumpUntil(const std::function<bool()>& done, double seconds = 20) {
    return pumpMainQueueUntil(done, seconds);
}

void appear(ui::ViewController& screen) {
    screen.beginAppearanceTransition(true, false);
    screen.endAppearanceTransition();
    drain();
}

MovingObjectList loadBundleList(const std::string& name) {
    return MovingObject::loadMovingObjectsWithUrl(bundleResource(name, "json"));
}

std::vector<std::string> names(const std::vector<CelestialObjectPtr>& objects) {
    std::vector<std::string> out;
    for (const auto& o : objects)
        out.push_back(o->name());
    return out;
}

// Every catalogue of the bundle, the observer at Greenwich at J2000.0, and a sky view that records what
// the screens ask of it.
class CatalogScreensTest : public SolarSystemScreenTest {
protected:
    void SetUp() override {
        SolarSystemScreenTest::SetUp();
        static bool loaded = false;
        if (!loaded) {
            DeepSkyObject::loadObjects();
            Constellation::loadConstellations();
            MeteorShower::loadShowers();
            MeteorShower::registerUniqueIds();
            Exoplanet::loadExoplanets();
            loaded = true;
        }
        MovingObject::satellites() = loadBundleList("satellites");
        MovingObject::comets() = loadBundleList("comets");
        MovingObject::loadAsteroids();
        MovingObject::updateAllToTime(sky->date);
        CatalogSky::shared().selectAndLookAt = [this](const CelestialObjectPtr& o) { selected.push_back(o); };
        CatalogSky::shared().makeBookmark = [this] { return current; };
        CatalogSky::shared().applyBookmark = [this](const Bookmark& b) { applied.push_back(b); };
        current.name = "";
        current.version = 1;
        current.julianDate = 2451545.0;
        current.position = {0, 0, 0};
        current.forward = {0, 0, -1};
        current.up = {0, 1, 0};
        current.right = {1, 0, 0};
        current.fieldOfView = 1;
    }
    void TearDown() override {
        CatalogSky::reset();
        ObjectScreens::reset();
        SolarSystemScreenTest::TearDown();
    }
    std::vector<CelestialObjectPtr> selected;
    std::vector<Bookmark> applied;
    Bookmark current;
};

std::vector<CelestialObjectPtr> search(const std::string& text) {
    auto found = CatalogRootViewController::search(text);
    EXPECT_TRUE(found.has_value()) << text;
    return found.value_or(std::vector<CelestialObjectPtr>());
}

} // namespace

// ---- global search ----

TEST_F(CatalogScreensTest, GlobalSearchFindsEveryKindWithExactMatchesFirst) {
    struct Case {
        std::string text;
        std::string firstName;
    };
    for (const Case& c : std::vector<Case>{{"Sirius", "Sirius"}, {"Jupiter", "Jupiter"}}) {
        auto found = search(c.text);
        ASSERT_FALSE(found.empty()) << c.text;
        EXPECT_EQ(found.front()->name(), c.firstName) << c.text;
    }
    // Whole deep-sky designations are exact matches, listed before every ranked result.
    for (const std::string text : {"M 31", "NGC 7000"}) {
        auto exact = DeepSkyObject::searchFor(text, false);
        ASSERT_FALSE(exact.empty()) << text;
        auto found = search(text);
        ASSERT_FALSE(found.empty()) << text;
        EXPECT_EQ(found.front(), exact.front()) << text;
    }
    auto iss = search("ISS");
    EXPECT_TRUE(
        std::any_of(iss.begin(), iss.end(), [](const auto& o) { return o->name() == "ISS (ZARYA)"; }));

    // An identifier puts its object first, ahead of the name matches.
    auto jupiter = search("Jupiter").front();
    auto byId = search(*jupiter->uniqueId());
    ASSERT_FALSE(byId.empty());
    EXPECT_EQ(byId.front(), jupiter);

    // One character finds nothing; two start a search.
    EXPECT_TRUE(search("S").empty());
    EXPECT_TRUE(search("").empty());
    EXPECT_FALSE(search("Si").empty());
}

TEST_F(CatalogScreensTest, GlobalSearchRanksBrighterBeforeFainterAndListsEachObjectOnce) {
    const std::string text = "Ga"; // planets' moons, stars, galaxies: many lists at once
    auto found = search(text);
    ASSERT_GT(found.size(), 5u);
    std::set<const CelestialObject*> unique;
    for (const auto& o : found)
        EXPECT_TRUE(unique.insert(o.get()).second) << o->name();
    // Among the names that begin with the text (one group, none is the text) the magnitudes never
    // decrease; numbers before NaN.
    std::vector<CelestialObjectPtr> beginning;
    for (const auto& o : found)
        if (o->name().rfind("Ga", 0) == 0) beginning.push_back(o);
    ASSERT_GE(beginning.size(), 3u);
    for (std::size_t i = 1; i < beginning.size(); ++i)
        EXPECT_FALSE(keyLess(beginning[i]->absoluteMagnitude(), beginning[i - 1]->absoluteMagnitude()))
            << beginning[i - 1]->name() << " before " << beginning[i]->name();
    // Sirius (bright) before a faint Sirius match such as a catalogue neighbour.
    auto sirius = search("Sirius");
    EXPECT_EQ(sirius.front()->name(), "Sirius");
}

// A name equal to the text (case and accents aside) first, then names that begin with it, then names
// that only contain it, whatever their brightness.
TEST_F(CatalogScreensTest, GlobalSearchRanksTheExactNameThenBeginningsThenTheRest) {
    auto index = [](const std::vector<CelestialObjectPtr>& found, const std::string& name) {
        auto at = std::find_if(found.begin(), found.end(), [&](const auto& o) { return o->name() == name; });
        return at == found.end() ? std::ptrdiff_t(-1) : at - found.begin();
    };
    struct Case {
        std::string text, first;
    };
    for (const Case& c : std::vector<Case>{{"Sun", "Sun"},
                                           {"sun", "Sun"},
                                           {"SUN", "Sun"},
                                           {"Mars", "Mars"},
                                           {"Sirius", "Sirius"},
                                           {"Vega", "Vega"},
                                           {"ISS", "ISS (ZARYA)"},
                                           {"Io", "Io"},
                                           // The constellation Boötes, listed by its English name.
                                           {"bootes", "Herdsman"},
                                           {"BO\u00d6TES", "Herdsman"}}) {
        auto found = search(c.text);
        ASSERT_FALSE(found.empty()) << c.text;
        EXPECT_EQ(found.front()->name(), c.first) << c.text;
    }
    // "Sun": the galaxy whose name begins with it after the Sun, before the names that only contain it.
    auto sun = search("Sun");
    const auto galaxy = std::find_if(sun.begin(), sun.end(),
                                     [](const auto& o) { return o->tableText().rfind("Sunflower", 0) == 0; });
    ASSERT_NE(galaxy, sun.end());
    EXPECT_LT(index(sun, "Sun"), galaxy - sun.begin());
    const auto containing = std::find_if(sun.begin(), sun.end(), [](const auto& o) {
        const std::string n = o->name();
        return n.find("sun") != std::string::npos && n.rfind("Sun", 0) != 0;
    });
    if (containing != sun.end()) {
        EXPECT_LT(galaxy, containing) << (*containing)->name();
    }
}

// A satellite's COSPAR designation is found in its international and two-line spellings alike, whole
// (the satellite alone, first) or as it is being typed.
TEST_F(CatalogScreensTest, GlobalSearchFindsADesignationInEitherSpelling) {
    struct Case {
        std::string text, name;
    };
    for (const Case& c : std::vector<Case>{{"1998-067A", "ISS (ZARYA)"},
                                           {"98067A", "ISS (ZARYA)"},
                                           {"98067a", "ISS (ZARYA)"},
                                           {"1963-047A", "ATLAS CENTAUR 2"},
                                           {"63047A", "ATLAS CENTAUR 2"},
                                           {"2001-007A", "ODIN"},
                                           {"01007A", "ODIN"}})
        EXPECT_EQ(names(search(c.text)), std::vector<std::string>{c.name}) << c.text;
    for (const std::string text : {"1998-067", "98067", "1998067"}) {
        auto found = search(text);
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const auto& o) {
            return o->name() == "ISS (ZARYA)";
        })) << text;
    }
}

TEST_F(CatalogScreensTest, CancelledSearchDeliversNothing) {
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(CatalogRootViewController::search("Ceres", &cancelled).has_value());
    std::atomic<bool> running{false};
    EXPECT_TRUE(CatalogRootViewController::search("Ceres", &running).has_value());
}

TEST_F(CatalogScreensTest, BurstOfKeystrokesShowsOnlyTheLastTextsResults) {
    auto root = std::make_shared<CatalogRootViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->view()->resize(400, 700);
    appear(*navigation);
    ASSERT_FALSE(root->displayingSearchResults());
    EXPECT_EQ(root->entries().size(), 12u);

    for (const std::string text :
         {"S", "Si", "Sir", "Siri", "J", "Ju", "Jup", "Jupi", "Jupit", "Jupite", "Jupiter"})
        root->searchBar->typeText(text);
    EXPECT_TRUE(root->displayingSearchResults());
    ASSERT_TRUE(pumpUntil([&] { return !root->isSearching(); }));
    drain();
    EXPECT_EQ(names(root->searchResults()), names(search("Jupiter")));
    EXPECT_EQ(root->title(), "Search");
    saveGrab(navigation->view(), "catalog-root-search");

    // Choosing a result selects it in the sky after a short delay.
    root->didSelectRow(*root->tableView, {0, 0});
    EXPECT_TRUE(selected.empty());
    if (auto* q = manualMainQueue()) q->advance(0.3);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->name(), "Jupiter");

    // The cancel button returns to the twelve entries.
    root->searchBarCancelButtonClicked(*root->searchBar);
    ASSERT_TRUE(pumpUntil([&] { return !root->isSearching(); }));
    drain();
    EXPECT_FALSE(root->displayingSearchResults());
    EXPECT_TRUE(root->searchResults().empty());
    EXPECT_EQ(root->title(), "Catalog");
    EXPECT_EQ(root->tableView->numberOfRows(0), 12);
    saveGrab(navigation->view(), "catalog-root");
}

TEST_F(CatalogScreensTest, SearchesWithoutResultsSayNoResults) {
    // The catalogue-wide search: one row that says so, and choosing it does nothing.
    auto root = std::make_shared<CatalogRootViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(root);
    appear(*navigation);
    root->searchBar->typeText("Qzxqzx");
    ASSERT_TRUE(pumpUntil([&] { return !root->isSearching(); }));
    drain();
    EXPECT_TRUE(root->searchResults().empty());
    EXPECT_TRUE(root->showsNoResults());
    ASSERT_EQ(root->tableView->numberOfRows(0), 1);
    auto* cell = dynamic_cast<TableViewCell*>(root->cellForRow(*root->tableView, {0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "No results");
    EXPECT_FALSE(cell->enabled());
    root->didSelectRow(*root->tableView, {0, 0});
    if (auto* q = manualMainQueue()) q->advance(0.3);
    EXPECT_TRUE(selected.empty());
    // A text that finds something replaces the row with the results.
    root->searchBar->typeText("Jupiter");
    ASSERT_TRUE(pumpUntil([&] { return !root->isSearching(); }));
    drain();
    EXPECT_FALSE(root->showsNoResults());
    EXPECT_EQ(root->tableView->numberOfRows(0), int(root->searchResults().size()));

    // A list's own search: the count gives way to "No results", and comes back with the results.
    auto planets = std::make_shared<PlanetListViewController>();
    appear(*planets);
    const std::string count = planets->objectCountLabel->text();
    EXPECT_NE(count.find(" objects"), std::string::npos);
    planets->searchBar->typeText("Qzxqzx");
    ASSERT_TRUE(pumpUntil([&] { return !planets->isSearching(); }));
    drain();
    EXPECT_TRUE(planets->displayedObjects.empty());
    EXPECT_EQ(planets->objectCountLabel->text(), "No results");
    planets->searchBar->typeText("");
    drain();
    EXPECT_EQ(planets->objectCountLabel->text(), count);
}

// ---- order keys ----

TEST(CatalogOrder, KeysThatAreNotNumbersSortLast) {
    const double nan = std::nan("");
    const double inf = INFINITY; // -2.5 log10 of a zero luminosity
    std::vector<double> keys = {3, nan, 1, inf, nan, -inf, 2};
    std::stable_sort(keys.begin(), keys.end(), keyLess);
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0], -inf);
    EXPECT_EQ(keys[1], 1);
    EXPECT_EQ(keys[2], 2);
    EXPECT_EQ(keys[3], 3);
    EXPECT_EQ(keys[4], inf);
    EXPECT_TRUE(std::isnan(keys[5]) && std::isnan(keys[6]));
    EXPECT_FALSE(keyLess(nan, nan));
    EXPECT_FALSE(keyLess(nan, 1));
    EXPECT_TRUE(keyLess(1, nan));
}

// ---- lists by kind ----

TEST_F(CatalogScreensTest, StarListStartsWithTheSunAndCountsTheCatalogue) {
    auto list = std::make_shared<StarListViewController>();
    list->view()->resize(400, 700);
    appear(*list);
    ASSERT_FALSE(list->objects.empty());
    EXPECT_EQ(list->displayedObjects.front()->uniqueId(), "s0");
    EXPECT_EQ(list->numObjects(), Star::count());
    EXPECT_LE(list->objects.size(), 1000u);
    saveGrab(list->view(), "catalog-stars");

    // One character changes nothing; a longer text lists matches brightest first; clearing shows all.
    list->searchBar->typeText("S");
    EXPECT_EQ(list->displayedObjects.size(), list->objects.size());
    list->searchBar->typeText("Sirius");
    ASSERT_FALSE(list->displayedObjects.empty());
    EXPECT_EQ(list->displayedObjects.front()->name(), "Sirius");
    EXPECT_EQ(list->numObjects(), std::int64_t(list->displayedObjects.size()));
    list->searchBarCancelButtonClicked(*list->searchBar);
    EXPECT_EQ(list->numObjects(), Star::count());
    EXPECT_EQ(list->displayedObjects.size(), list->objects.size());
}

TEST_F(CatalogScreensTest, DeepSkyMergeHasNoDuplicatesAndExactFirst) {
    for (const std::string text : {"M 3", "NGC 70", "Andromeda"}) {
        auto merged = DeepSkyObjectListViewController::mergedSearch(text);
        std::set<const CelestialObject*> unique;
        for (const auto& o : merged)
            EXPECT_TRUE(unique.insert(o.get()).second) << text << ": " << o->name();
        auto exact = DeepSkyObject::searchFor(text, false);
        ASSERT_LE(exact.size(), merged.size());
        for (std::size_t i = 0; i < exact.size(); ++i)
            EXPECT_EQ(merged[i], exact[i]) << text;
    }
    auto list = std::make_shared<DeepSkyObjectListViewController>();
    appear(*list);
    const auto all = list->objects.size();
    ASSERT_GT(all, 100u);
    list->searchBar->typeText("M 3");
    EXPECT_EQ(list->displayedObjects.size(), DeepSkyObjectListViewController::mergedSearch("M 3").size());
    list->searchBar->typeText("M ");
    EXPECT_EQ(list->displayedObjects.size(), all);
}

TEST_F(CatalogScreensTest, SatellitesAboveTheHorizonFirstThenBrightest) {
    auto list = std::make_shared<SatelliteListViewController>();
    ASSERT_GT(list->objects.size(), 10u);
    const double t = sky->date;
    auto location = Location::current();
    bool below = false;
    double previous = -INFINITY;
    for (const auto& s : list->objects) {
        const bool up = s->altitudeAtLocation(*location, t) > 0;
        if (below) {
            EXPECT_FALSE(up) << s->name() << " above the horizon after one below";
        }
        if (!up && !below) previous = -INFINITY;
        below = below || !up;
        double key = up ? s->apparentMagnitudeAtTime(sky->camera, t) : s->absoluteMagnitude();
        if (key >= 99) key = std::nan("");
        EXPECT_FALSE(keyLess(key, previous)) << s->name();
        previous = key;
    }
}

TEST_F(CatalogScreensTest, MeteorShowersAndListsByKindThroughTheRegistry) {
    registerObjectListScreens();
    auto starList = std::dynamic_pointer_cast<StarListViewController>(Star::getSun()->listViewController());
    EXPECT_NE(starList, nullptr);
    auto planet = MovingObject::planets().front();
    EXPECT_NE(std::dynamic_pointer_cast<PlanetListViewController>(planet->listViewController()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SatelliteListViewController>(
                  MovingObject::satellites().front()->listViewController()),
              nullptr);
    ASSERT_FALSE(MeteorShower::meteorShowers().empty());
    EXPECT_NE(std::dynamic_pointer_cast<MeteorShowerListViewController>(
                  MeteorShower::meteorShowers().front()->listViewController()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ConstellationListViewController>(
                  Constellation::constellations().front()->listViewController()),
              nullptr);

    auto showers = std::make_shared<MeteorShowerListViewController>();
    auto expected = MeteorShower::sortedByNextPeak(sky->date - 7);
    ASSERT_EQ(showers->objects.size(), expected.size());
    EXPECT_EQ(showers->objects.front(), expected.front());

    // Tapping a row selects the object and closes the menu.
    auto planets = std::make_shared<PlanetListViewController>();
    appear(*planets);
    planets->didSelectRow(*planets->tableView, {0, 1});
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], planets->displayedObjects[1]);
    planets->searchBar->typeText("jup");
    ASSERT_TRUE(pumpUntil([&] { return !planets->isSearching(); }));
    ASSERT_EQ(planets->displayedObjects.size(), 1u);
    EXPECT_EQ(planets->displayedObjects[0]->name(), "Jupiter");
    saveGrab(planets->view(), "catalog-planets");
}

// ---- refreshable lists ----

namespace {

// A feed whose processing replaces the asteroids with the first n planets (n = the body's text).
class PlanetoidFeed : public CacheDownloader {
public:
    explicit PlanetoidFeed(const std::string& url) : CacheDownloader("testPlanetoids.json", url, 1e9) {}
    bool processData(const std::string& bytes) override {
        const std::size_t n = std::stoul(bytes);
        MovingObject::asteroids().assign(MovingObject::planets().begin(),
                                         MovingObject::planets().begin() + n);
        return true;
    }
};

} // namespace

TEST_F(CatalogScreensTest, RefreshFromTheServerReplacesTheList) {
    LoopbackServer server;
    server.setHandler([](const LoopbackServer::Request&) { return LoopbackServer::response(200, "3"); });
    PlanetoidFeed feed(server.url("/planetoids.json"));

    auto list = std::make_shared<AsteroidListController>();
    list->downloader = &feed;
    list->view()->resize(400, 600);
    appear(*list);
    ASSERT_NE(list->refreshControl, nullptr);
    const auto before = list->objects.size();
    list->searchBar->typeText("zzzz");
    ASSERT_TRUE(pumpUntil([&] { return !list->isSearching(); }));
    EXPECT_TRUE(list->displayedObjects.empty());

    list->refreshControl->userRequestedRefresh();
    EXPECT_TRUE(list->refreshControl->isRefreshing());
    ASSERT_TRUE(pumpUntil([&] { return !list->refreshControl->isRefreshing(); }));
    drain();
    ASSERT_EQ(list->objects.size(), 3u);
    EXPECT_NE(before, 3u);
    // The search was cleared: every new object is shown.
    EXPECT_EQ(list->displayedObjects.size(), 3u);
    EXPECT_EQ(list->searchBar->text(), "");
    EXPECT_EQ(server.requests().size(), 1u);
    saveGrab(list->view(), "catalog-planetoids");
}

TEST_F(CatalogScreensTest, ExoplanetRefreshFromTheServerReplacesTheList) {
    // A catalogue as the server sends it: as many planets as the built-in one holds (an answer with far
    // fewer than the list in use is refused), named Test-1 b, Test-2 b and so on.
    const std::size_t count = Exoplanet::array().size();
    ASSERT_GT(count, 2u);
    TempDir dir;
    const auto path = dir.path() / "exoplanets.db";
    {
        auto db = Connection::open(path.string(), kOpenReadWriteCreate);
        ASSERT_TRUE(db);
        db->executescript(
            "create table exoplanets (position_x, position_y, position_z, distanceKnown, mass_m_J, "
            "radius_r_J, "
            "orbitalPeriod_d, semiMajorAxis_au, eccentricity, inclination_deg, detectionType, "
            "perihelionTime_JD, name, discoveryDate, exoplanetEncyclopediaLink, exoplanetDataExplorerLink, "
            "msini_m_J, temperature, properName);"
            "insert into exoplanets (position_x, position_y, position_z, name) with recursive r(n) as "
            "(select 1 union all select n + 1 from r limit " +
            std::to_string(count) + ") select n, 2, 3, 'Test-' || n || ' b' from r;");
    }
    std::vector<std::string> expected;
    for (std::size_t n = 1; n <= count; ++n)
        expected.push_back("Test-" + std::to_string(n) + " b");
    std::sort(expected.begin(), expected.end());
    const std::string answer = readTextFile(path);
    LoopbackServer server;
    server.setHandler([&](const LoopbackServer::Request&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/octet-stream"}});
    });
    const auto previousAddress = UserDefaults::standard().stringValue(AppSpecific::kDataServerAddressKey);
    UserDefaults::standard().set(AppSpecific::kDataServerAddressKey, server.url(""));
    const auto catalogue = Exoplanet::array();
    {
        ExoplanetDownloader feed;
        auto list = std::make_shared<ExoplanetListViewController>();
        list->downloader = &feed;
        auto navigation = std::make_shared<ui::NavigationController>(list);
        appear(*navigation);
        EXPECT_GT(list->objects.size(), 2u);
        list->refreshControl->userRequestedRefresh();
        ASSERT_TRUE(pumpUntil([&] { return !list->refreshControl->isRefreshing(); }));
        drain();
        std::vector<std::string> shown = names(list->objects);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list->presentedViewController(), nullptr);
    }
    UserDefaults::standard().set(AppSpecific::kDataServerAddressKey,
                                 previousAddress ? Value(*previousAddress) : Value());
    Exoplanet::setArray(catalogue);
}

TEST_F(CatalogScreensTest, FailedExoplanetRefreshShowsOneErrorAndKeepsTheList) {
    LoopbackServer server;
    PlanetoidFeed feed("http://127.0.0.1:1/none.json"); // nothing listens there
    auto list = std::make_shared<ExoplanetListViewController>();
    list->downloader = &feed;
    auto navigation = std::make_shared<ui::NavigationController>(list);
    appear(*navigation);
    const auto before = list->objects.size();
    list->refreshControl->userRequestedRefresh();
    ASSERT_TRUE(pumpUntil([&] { return !list->refreshControl->isRefreshing(); }));
    drain();
    auto* alert = dynamic_cast<ui::AlertController*>(list->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "Error");
    EXPECT_EQ(list->objects.size(), before);
}

TEST_F(CatalogScreensTest, AnEmptySatelliteListSaysWhy) {
    // The texts as the English table of the bundle gives them.
    auto english = readPropertyListFile(*bundleResource("translate-en", "plist"));
    ASSERT_TRUE(english && english->dict());
    const ValueDict table = *english->dict();
    setTranslationLookup([table](const std::string& key) -> std::optional<std::string> {
        auto it = table.find(key);
        if (it == table.end()) return std::nullopt;
        return it->second.asString();
    });
    struct RestoreLookup {
        ~RestoreLookup() { setTranslationLookup({}); }
    } restore;
    MovingObject::satellites().clear();
    struct Case {
        std::string url;
        const char* text;
    };
    LoopbackServer server;
    for (const Case& c :
         {Case{"",
               "No satellites: the element sets on hand are older than 28 days, and no data server is set "
               "to download new ones."},
          Case{server.url("/satellites.json"),
               "No satellites: the element sets on hand are older than 28 days. Refresh the list to download "
               "new ones."}}) {
        PlanetoidFeed feed(c.url);
        auto list = std::make_shared<SatelliteListViewController>();
        list->downloader = &feed;
        auto navigation = std::make_shared<ui::NavigationController>(list);
        appear(*navigation);
        EXPECT_TRUE(list->objects.empty());
        EXPECT_EQ(list->objectCountLabel->text(), c.text) << c.url;
        if (!c.url.empty()) continue;
        // A refresh with nowhere to download from says so instead of doing nothing visible.
        list->refreshControl->userRequestedRefresh();
        drain();
        EXPECT_FALSE(list->refreshControl->isRefreshing());
        auto* alert = dynamic_cast<ui::AlertController*>(list->presentedViewController());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(),
                  "No data server is set, so this list cannot be downloaded again; it shows "
                  "the data on hand.");
        EXPECT_TRUE(server.requests().empty());
    }
}

// ---- moons ----

TEST_F(CatalogScreensTest, MoonsAreGroupedUnderTheirPlanets) {
    auto sections = MoonsViewController::sectionsFor(MovingObject::moons(), "");
    ASSERT_FALSE(sections.empty());
    std::size_t count = 0;
    for (const auto& s : sections) {
        for (const auto& m : s.moons)
            EXPECT_EQ(m->parent.lock(), s.planet);
        count += s.moons.size();
    }
    std::size_t withParent = 0;
    for (const auto& m : MovingObject::moons())
        withParent += m->parent.lock() ? 1 : 0;
    EXPECT_EQ(count, withParent);

    auto moons = std::make_shared<MoonsViewController>();
    moons->view()->resize(400, 700);
    appear(*moons);
    EXPECT_EQ(moons->tableSections().size(), sections.size());
    moons->searchBar->typeText("Europa");
    ASSERT_TRUE(pumpUntil([&] { return !moons->isSearching(); }));
    drain();
    ASSERT_EQ(moons->tableSections().size(), 1u);
    EXPECT_EQ(moons->tableSections()[0].planet->name(), "Jupiter");
    ASSERT_EQ(moons->tableSections()[0].moons.size(), 1u);
    moons->searchBar->typeText("nothing-like-this");
    ASSERT_TRUE(pumpUntil([&] { return !moons->isSearching(); }));
    drain();
    EXPECT_TRUE(moons->tableSections().empty());
    moons->searchBarCancelButtonClicked(*moons->searchBar);
    ASSERT_TRUE(pumpUntil([&] { return !moons->isSearching(); }));
    drain();
    EXPECT_EQ(moons->tableSections().size(), sections.size());
    saveGrab(moons->view(), "catalog-moons");
}

// ---- bookmarks ----

namespace {

std::shared_ptr<BookmarksController> openBookmarks(std::shared_ptr<ui::NavigationController>& navigation) {
    auto screen = std::make_shared<BookmarksController>();
    navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(400, 600);
    appear(*navigation);
    return screen;
}

void addBookmark(BookmarksController& screen, ui::ViewController& presenter, const std::string& name,
                 bool confirm) {
    screen.addTapped();
    auto* alert = dynamic_cast<ui::AlertController*>(presenter.presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "Create bookmark");
    EXPECT_EQ(alert->message(), "Name this bookmark");
    alert->view();
    ASSERT_EQ(alert->textFields().size(), 1u);
    alert->textFields()[0]->setText(name);
    alert->choose(confirm ? 1 : 0);
    drain();
}

} // namespace

TEST_F(CatalogScreensTest, BookmarksAddCancelDeleteAndReorderPersist) {
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    ASSERT_TRUE(screen->createdBookmark.has_value());
    const auto path = BookmarksController::plistFilePath();

    // Cancel leaves the list and the file untouched (there is none yet).
    addBookmark(*screen, *screen, "ignored", false);
    EXPECT_TRUE(screen->bookmarks.empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    for (const std::string name : {"first", "second", ""}) {
        addBookmark(*screen, *screen, name, true);
    }
    ASSERT_EQ(screen->bookmarks.size(), 3u);
    EXPECT_EQ(screen->bookmarks[2].name, "");
    auto before = readFile(path);
    ASSERT_TRUE(before);
    // Saved views hold the user's places: readable by the user only.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    addBookmark(*screen, *screen, "again", false);
    EXPECT_EQ(readFile(path), before);

    // The first row moved to the end is stored last; a new screen shows the same order.
    screen->moveRow(0, 2);
    {
        std::shared_ptr<ui::NavigationController> again;
        auto reopened = openBookmarks(again);
        ASSERT_EQ(reopened->bookmarks.size(), 3u);
        EXPECT_EQ(reopened->bookmarks[0].name, "second");
        EXPECT_EQ(reopened->bookmarks[2].name, "first");
        saveGrab(again->view(), "catalog-bookmarks");
    }

    // In edit mode the row's buttons move and delete through the file too.
    screen->editTapped();
    drain();
    ASSERT_NE(screen->table->cellForRow({0, 0}), nullptr);
    screen->table->cellForRow({0, 0})->moveDownButton()->click();
    EXPECT_EQ(screen->bookmarks[1].name, "second");
    screen->table->cellForRow({0, 0})->moveUpButton()->click(); // nothing above the first row
    screen->table->cellForRow({0, 1})->moveUpButton()->click();
    EXPECT_EQ(screen->bookmarks[0].name, "second");
    saveGrab(navigation->view(), "catalog-bookmarks-editing");
    screen->doneTapped();
    drain();

    // Choosing a row applies it and closes the menu.
    screen->didSelectRow(*screen->table, {0, 1});
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].name, "");

    // Deleting every bookmark leaves a file holding an empty array.
    while (!screen->bookmarks.empty())
        screen->deleteRow(0);
    auto empty = readPropertyListFile(path);
    ASSERT_TRUE(empty && empty->list());
    EXPECT_TRUE(empty->list()->empty());
}

TEST_F(CatalogScreensTest, UnreadableBookmarksAreKeptAsBackup) {
    const auto path = BookmarksController::plistFilePath();
    std::filesystem::create_directories(path.parent_path());

    // One bad record is left out; the good one stays; the file is kept before it is rewritten.
    Bookmark good = current;
    good.name = "good";
    ValueDict bad = good.encode().dict() ? *good.encode().dict() : ValueDict();
    bad.erase("azimuth");
    const std::string mixed = propertyListBinary(Value(ValueList{good.encode(), Value(bad)}));
    ASSERT_TRUE(writeFileAtomically(path, mixed));
    {
        std::shared_ptr<ui::NavigationController> navigation;
        auto screen = openBookmarks(navigation);
        ASSERT_EQ(screen->bookmarks.size(), 1u);
        EXPECT_EQ(screen->bookmarks[0].name, "good");
        EXPECT_EQ(readFile(BookmarksController::backupFilePath()), mixed);
    }

    // A file that is no property list at all: the list starts empty, the bytes are kept as .bak.
    ASSERT_TRUE(writeFileAtomically(path, "not a property list"));
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    EXPECT_TRUE(screen->bookmarks.empty());
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), "not a property list");
    addBookmark(*screen, *screen, "new", true);
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), "not a property list");
    auto rewritten = readPropertyListFile(path);
    ASSERT_TRUE(rewritten && rewritten->list());
    EXPECT_EQ(rewritten->list()->size(), 1u);
}

TEST_F(CatalogScreensTest, BookmarkNamesBeyondTheLimitAreNotReadNorStored) {
    const auto path = BookmarksController::plistFilePath();
    std::filesystem::create_directories(path.parent_path());
    // 256 characters of two bytes each are a name; one more character, or an 8 MB name, is not.
    const std::string longest = [] {
        std::string s;
        for (std::size_t i = 0; i < Bookmark::kMaxNameCharacters; ++i)
            s += "\xc3\xa9"; // é
        return s;
    }();
    ValueList records;
    for (const std::string& name : {longest, longest + "e", std::string(8 << 20, 'x')}) {
        Bookmark b = current;
        b.name = name;
        records.push_back(b.encode());
    }
    const std::string stored = propertyListBinary(Value(std::move(records)));
    ASSERT_TRUE(writeFileAtomically(path, stored));
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    ASSERT_EQ(screen->bookmarks.size(), 1u);
    EXPECT_EQ(screen->bookmarks[0].name, longest);
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), stored);

    // A typed name is cut at the limit, never inside a character.
    addBookmark(*screen, *screen, longest + "\xc3\xa9\xc3\xa9", true);
    ASSERT_EQ(screen->bookmarks.size(), 2u);
    EXPECT_EQ(screen->bookmarks[1].name, longest);
}

TEST_F(CatalogScreensTest, TheBookmarksBackupIsNotWrittenThroughALinkAtItsName) {
    const auto path = BookmarksController::plistFilePath();
    std::filesystem::create_directories(path.parent_path());
    test::TempDir elsewhere;
    const auto target = elsewhere.path() / "notes.txt";
    ASSERT_TRUE(writeFileAtomically(target, "someone's notes"));
    std::filesystem::create_symlink(target, BookmarksController::backupFilePath());
    ASSERT_TRUE(writeFileAtomically(path, "not a property list"));
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    EXPECT_EQ(readFile(target), "someone's notes");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_FALSE(std::filesystem::is_symlink(BookmarksController::backupFilePath()));
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), "not a property list");
}

TEST_F(CatalogScreensTest, ADeepBinaryBookmarksFileIsRefusedAndKept) {
    // 150,000 nested one-element arrays (7 bytes a level): the property-list library's recursion overflowed
    // the stack on them before any limit of ours applied.
    const std::string deep = test::deepBinaryPropertyList(150000, 3);
    const auto path = BookmarksController::plistFilePath();
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(writeFileAtomically(path, deep));
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    EXPECT_TRUE(screen->bookmarks.empty());
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), deep);
}

TEST_F(CatalogScreensTest, BookmarksBeyondAnyUsersAreTrimmedWithABackup) {
    const auto path = BookmarksController::plistFilePath();
    std::filesystem::create_directories(path.parent_path());
    ValueList many;
    for (std::size_t i = 0; i <= BookmarksController::kMaxBookmarks; ++i) {
        Bookmark b = current;
        b.name = "b" + std::to_string(i);
        many.push_back(b.encode());
    }
    const std::string stored = propertyListBinary(Value(std::move(many)));
    ASSERT_TRUE(writeFileAtomically(path, stored));
    {
        std::shared_ptr<ui::NavigationController> navigation;
        auto screen = openBookmarks(navigation);
        ASSERT_EQ(screen->bookmarks.size(), BookmarksController::kMaxBookmarks);
        EXPECT_EQ(screen->bookmarks.back().name, "b4999");
        EXPECT_EQ(readFile(BookmarksController::backupFilePath()), stored);
        EXPECT_EQ(std::filesystem::status(BookmarksController::backupFilePath()).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // A full list takes no new bookmark.
        addBookmark(*screen, *screen, "one more", true);
        EXPECT_EQ(screen->bookmarks.size(), BookmarksController::kMaxBookmarks);
        EXPECT_EQ(readFile(path), stored);
    }

    // A file larger than any list of bookmarks is not read; it is kept as the backup.
    std::string huge = stored;
    huge.resize(BookmarksController::kMaxFileBytes + 1, '\0');
    ASSERT_TRUE(writeFileAtomically(path, huge));
    std::shared_ptr<ui::NavigationController> navigation;
    auto screen = openBookmarks(navigation);
    EXPECT_TRUE(screen->bookmarks.empty());
    EXPECT_EQ(readFile(BookmarksController::backupFilePath()), huge);
}

// ---- every entry of the root, grabbed ----

TEST_F(CatalogScreensTest, EveryEntryOpensItsScreen) {
    auto root = std::make_shared<CatalogRootViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->view()->resize(400, 700);
    appear(*navigation);
    const auto entries = CatalogRootViewController::makeEntries();
    ASSERT_EQ(entries.size(), 12u);
    const std::vector<std::string> icons = {"almanac", "bookmark", "constellations", "stars",
                                            "deepSky", "planets",  "moons",          "planetoids",
                                            "comets",  "iss",      "meteorShowers",  "exoplanet"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].icon, icons[i]);
        EXPECT_FALSE(catalogIcon(entries[i].icon).isNull()) << entries[i].icon;
        root->didSelectRow(*root->tableView, {0, int(i)});
        drain();
        ASSERT_EQ(navigation->viewControllers().size(), 2u) << entries[i].titleKey;
        auto* top = navigation->topViewController();
        EXPECT_EQ(top->title(), entries[i].titleKey);
        saveGrab(navigation->view(), "catalog-entry-" + entries[i].icon);
        navigation->popViewController(false);
        drain();
    }
}

TEST_F(CatalogScreensTest, GoToPageForObjectStacksListAndDetails) {
    registerObjectListScreens();
    auto root = std::make_shared<CatalogRootViewController>();
    auto navigation = std::make_shared<ui::NavigationController>(root);
    appear(*navigation);
    // Without a details screen registered the stack stays as it is.
    auto sirius = search("Sirius").front();
    root->goToPageForObject(sirius);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    ObjectScreens::setDetailsFactory("star", [](const CelestialObjectPtr&) -> ScreenPtr {
        struct Details : ui::ViewController, Screen {};
        return std::make_shared<Details>();
    });
    root->goToPageForObject(sirius);
    ASSERT_EQ(navigation->viewControllers().size(), 3u);
    EXPECT_NE(std::dynamic_pointer_cast<StarListViewController>(navigation->viewControllers()[1]), nullptr);
}

TEST_F(CatalogScreensTest, CometListFollowsTheCometBroadcast) {
    auto list = std::make_shared<CometListViewController>();
    appear(*list);
    ASSERT_GT(list->objects.size(), 2u);
    // Visible comets come first.
    bool seenBelow = false;
    for (const auto& c : list->objects) {
        const bool up = c->isUpAt(sky->date);
        EXPECT_FALSE(seenBelow && up) << c->name();
        seenBelow = seenBelow || !up;
    }
    MovingObject::comets().resize(2);
    NotificationCenter::shared().post(CometListViewController::cometDataDidChange());
    drain();
    EXPECT_EQ(list->objects.size(), 2u);
    EXPECT_EQ(list->displayedObjects.size(), 2u);
    list.reset(); // a broadcast after the list is gone reaches nobody
    NotificationCenter::shared().post(CometListViewController::cometDataDidChange());
    drain();
}

// ---- the search thread ----

TEST(BackgroundSearchTest, LatestSearchWinsAndCancelledOnesDeliverNothing) {
    ensureApplication();
    BackgroundSearch search;
    std::vector<bool> activity;
    search.onActivityChanged = [&](bool active) { activity.push_back(active); };
    std::vector<std::string> delivered;
    std::atomic<bool> release{false};
    auto work = [&](std::string text, bool wait) {
        return [&, text, wait](const BackgroundSearch::Cancelled& cancelled) -> std::function<void()> {
            while (wait && !release && !cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A search that noticed the cancel mark gives up; one that did not may still return results.
            if (cancelled) return {};
            return [&delivered, text] { delivered.push_back(text); };
        };
    };
    search.start(work("J", true));
    search.start(work("Ju", false));  // cancels "J", waits for it
    search.start(work("Jup", false)); // replaces the queued "Ju"
    ASSERT_TRUE(pumpMainQueueUntil([&] { return !search.isActive(); }));
    EXPECT_EQ(delivered, std::vector<std::string>{"Jup"});
    EXPECT_EQ(activity, (std::vector<bool>{true, true, false}));

    // Cancelled while running: nothing delivered, the indicator stops.
    activity.clear();
    search.start(work("Sirius", true));
    search.cancel();
    ASSERT_TRUE(pumpMainQueueUntil([&] { return !search.isActive(); }));
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

// ---- usage messages ----

// A list's detail button with the application's object screens: the details screen is pushed and one
// "openedObjectDetails" message leaves through the shared client, with "?" for an object without an id;
// an object without a details screen opens nothing and sends nothing.
TEST_F(CatalogScreensTest, DetailButtonSendsOneOpenedObjectDetailsMessage) {
    registerObjectScreens();
    test::UsageCollector collector;
    struct Unnamed : CelestialObject {
        ScreenPtr detailsViewController() override {
            struct Details : ui::ViewController, Screen {};
            return std::make_shared<Details>();
        }
    };
    auto sirius = search("Sirius").front();
    ASSERT_TRUE(sirius->uniqueId());
    auto list = std::make_shared<CelestialObjectTableViewController>(std::vector<CelestialObjectPtr>{
        sirius, std::make_shared<Unnamed>(), std::make_shared<CelestialObject>()});
    auto navigation = std::make_shared<ui::NavigationController>(list);
    appear(*navigation);

    list->accessoryButtonTapped(*list->tableView, {0, 0});
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto message = collector.receive();
    ASSERT_TRUE(message);
    ASSERT_TRUE(message->has_openedobjectdetails());
    EXPECT_EQ(message->openedobjectdetails().objectid(), *sirius->uniqueId());
    navigation->popViewController(false);

    list->accessoryButtonTapped(*list->tableView, {0, 1});
    message = collector.receive();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->openedobjectdetails().objectid(), "?");
    navigation->popViewController(false);

    list->accessoryButtonTapped(*list->tableView, {0, 2});
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(collector.receive(0.3));
}
