/*
 * Tests the comet, moon, asteroid, satellite and exoplanet feeds and the checks behind them. JSON
 * tests cover decoding the version-3 root, the size and record-count bounds, records left out or
 * kept in their stored version, and refusing an answer with fewer usable records than half the
 * list in use. Exoplanet tests cover the reader's refusals of unusual databases and the removal of
 * temporary copies. Fixtures are built from strings by the helpers at each section's head, and
 * downloads run through a FeedWorld loopback server and updateOnce. Most tests check the shared
 * model's list, the stored copy's bytes and the logged line together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FeedTestSupport.h"
#include "catalog/feeds/AsteroidDownloader.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "catalog/feeds/MoonDownloader.h"
#include "catalog/feeds/SatelliteDownloader.h"
#include "foundation/Json.h"
#include "foundation/Time.h"
#include "platform/NotificationCenter.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

// dynamic_cast on a reference throws std::bad_cast if the shared model is not a RecordFeedModel,
// so a test that installs another model type fails loudly here.
RecordFeedModel& model() {
    return dynamic_cast<RecordFeedModel&>(FeedObjectModel::shared());
}

std::vector<std::string> ids(const FeedObjectList& list) {
    std::vector<std::string> out;
    for (const auto& o : list)
        out.push_back(dynamic_cast<RecordFeedModel::Object&>(*o).uniqueId());
    return out;
}

// A comet record that passes every check, with id used both as its common name and as its
// uniqueId, so lists can be compared by id.
std::string keplerRecord(const std::string& id) {
    return R"({"names": {"common": {"default": ")" + id + R"("}, "uniqueId": ")" + id +
           R"("}, "data": {}, "wikilinks": {}, "keywords": ["comet"],
        "brightness": {"model": "comet", "M1": 5.5, "k1": 8.0},
        "orbit": {"className": "OrbitKepler", "periapsisEpoch": 2446470.95, "periapsisDistance": 0.5871,
                  "eccentricity": 0.9671, "inclination": 162.26, "argumentOfPerihelion": 111.33,
                  "longitudeOfAscendingNode": 58.42, "k": 0.0002959122082855911}})";
}

// A two-line element set's first line whose epoch is the given Julian date.
std::string tleLine1(double jd) {
    // Day of year counted from 0h on 1 January: find the year by stepping from 2000.
    int year = 2000;
    // Returns the Julian date of 0h on 1 January of year y, minus one day, so that jd - jan0(year)
    // is the day of year counted the way element sets count it (1.0 is 0h on 1 January). January
    // is treated as month 13 of the year before, hence yy = y - 1 and 30.6001 * 14. Worked:
    // jan0(2000) = 2452653 + 428 + 1 - 13 - 1524.5 - 1 = 2451543.5, so JD 2451723.28495062 gives
    // day 179.78495062.
    auto jan0 = [](int y) {
        int yy = y - 1;
        int a = yy / 100, b = 2 - a + a / 4;
        return std::floor(365.25 * (yy + 4716)) + std::floor(30.6001 * 14) + 1 + b - 1524.5 - 1;
    };
    // Moves forward while jd is at least 0h on 1 January of the next year, leaving year as the
    // year that contains jd.
    while (jd - jan0(year + 1) >= 1)
        ++year;
    char line[80];
    // Two-digit year and a day of year padded to 12 characters with 8 decimals, so the epoch sits
    // in the fixed columns the line layout expects.
    std::snprintf(line, sizeof line, "1 25544U 98067A   %02d%012.8f  .00016717  00000-0  10270-3 0  9005",
                  year % 100, jd - jan0(year));
    return line;
}

// With an epoch, an SGP4 orbit whose first line carries that epoch. Without one, a Kepler orbit
// with no elements, which has no epoch. The id also fills the cospar field, so designation checks
// act on it.
std::string satelliteRecord(const std::string& id, std::optional<double> epoch) {
    std::string orbit =
        epoch ? R"({"className": "OrbitSGP4", "line1": ")" + tleLine1(*epoch) +
                    R"(", "line2": "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"})"
              : R"({"className": "OrbitKepler"})";
    return R"({"names": {"common": {"default": ")" + id + R"("}, "uniqueId": ")" + id +
           R"("}, "data": {"cospar": ")" + id +
           R"("}, "wikilinks": {}, "brightness": {"model": "sphere", "H": 4},
        "orbit": )" +
           orbit + "}";
}

// Joins the records with commas into {"version": n, "<key>": [...]}. An empty records list gives
// an empty array, which is how tests build empty answers.
std::string file(int version, const std::string& key, const std::vector<std::string>& records) {
    std::string list;
    for (const auto& r : records)
        list += (list.empty() ? "" : ",") + r;
    return "{\"version\": " + std::to_string(version) + ", \"" + key + "\": [" + list + "]}";
}

// The same file as its records: the stored copy holds the accepted records, written anew.
std::pair<std::int64_t, std::optional<ValueList>> sameFile(const std::string& text) {
    AsteroidsFile f = AsteroidsFile::decode(text);
    return {f.version, f.objects ? f.objects : f.satellites};
}

// Runs one update of the downloader and waits for its answer: whether the update changed the feed, or
// nothing when no answer came.
std::optional<bool> updateOnce(CacheDownloader& downloader) {
    std::optional<bool> changed;
    // changed is captured by reference, which is safe only because this function pumps until the
    // callback has run, or gives up with nullopt after 600 s.
    downloader.updateWithCallback([&](auto, bool c) { changed = c; });
    // Only a guard against a hang: the sanitizer build reads and checks a 30,000-satellite answer in under
    // a minute, but in over three on a machine busy four times over.
    if (!test::pumpMainQueueUntil([&] { return changed.has_value(); }, 600)) return std::nullopt;
    return changed;
}

// The observer lambda captures this, so the counter must stay at its address for as long as the
// token keeps the observer registered.
struct BroadcastCounter {
    explicit BroadcastCounter(const std::string& name)
        : token(NotificationCenter::shared().addObserver(name,
                                                         [this](const auto&, const auto&) { ++count; })) {}
    int count = 0;
    ObserverToken token;
};

// A stand-in object with a chosen orbit epoch.
struct EpochObject : FeedObject {
    explicit EpochObject(std::optional<double> e) : epoch(e) {}
    std::optional<double> orbitEpoch() const override { return epoch; }
    bool hasDataRecord() const override { return false; }
    std::string uniqueId() const override { return "t1"; }
    void setThumbnail(const std::string&) override {}
    std::optional<double> epoch;
};

} // namespace

TEST(TwoLineElements, EpochIsTheJulianDateOfTheFirstLine) {
    // The first element set of the SGP4 verification set: epoch 2000 day 179.78495062 = JD 2451723.28495062.
    EXPECT_NEAR(*tleEpochJulianDate("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753"),
                2451723.28495062, 1e-8);
    // Two-digit years 57-99 are 19xx: 1980 day 230.29629788 (1980-01-01 0h is JD 2444239.5).
    EXPECT_NEAR(*tleEpochJulianDate("1 11801U          80230.29629788  .01431103  00000-0  14311-1 0    13"),
                2444468.79629788, 1e-8);
    // Letters where the two-digit year should be make the epoch unreadable, so the result is
    // nullopt rather than a guess.
    EXPECT_EQ(tleEpochJulianDate("1 00005U 58002B   xx179.78495062"), std::nullopt);
    EXPECT_EQ(tleEpochJulianDate(""), std::nullopt);
}

// The root must be an object whose "version" is an integer (the key is case-sensitive, and 3.5 or
// "3" fail), and whose objects list, when present, must be an array of objects. An empty objects
// array is valid; satellites stays empty when it is absent.
TEST(AsteroidsFile, DecodesTheRootAndRejectsBrokenFiles) {
    auto f = AsteroidsFile::decode(R"({"version": 3, "objects": []})");
    EXPECT_EQ(f.version, 3);
    EXPECT_TRUE(f.objects && f.objects->empty());
    EXPECT_FALSE(f.satellites);
    for (const char* bad :
         {"", "[]", "{}", R"({"Version": 3, "objects": []})", R"({"version": 3.5})", R"({"version": "3"})",
          R"({"version": 3, "objects": {}})", R"({"version": 3, "objects": [1]})"})
        EXPECT_THROW(AsteroidsFile::decode(bad), FeedDecodingError) << bad;
}

namespace {
// Counts the files it makes objects from.
struct CountingModel : RecordFeedModel {
    // Counts each call that turns bytes into objects, so the test can tell a fresh making from
    // objects that were prepared in advance and only taken.
    int made = 0;
    FeedObjectList movingObjectsFromData(const std::string& bytes) override {
        ++made;
        return RecordFeedModel::movingObjectsFromData(bytes);
    }
};
} // namespace

// Trace with first: preparing one makes objects (made 1); preparing "not json" also counts (made
// 2), does not throw, and leaves one's objects prepared. two is made fresh (3); one takes the
// prepared objects without a making (still 3); asking for one again makes it anew (4), so prepared
// objects serve only once.
TEST(FeedObjectModel, PreparedObjectsServeOnlyTheSameBytesUnderTheSameModel) {
    test::FeedWorld world;
    const std::string one = file(3, "objects", {keplerRecord("c1")});
    const std::string two = file(3, "satellites", {keplerRecord("s1"), keplerRecord("s2")});
    auto first = std::make_shared<CountingModel>();
    FeedObjectModel::setShared(first);
    prepareMovingObjects(one);
    prepareMovingObjects("not json");
    EXPECT_EQ(first->made, 2);
    // Other bytes make their own objects; prepared ones are taken once, then the bytes are made again.
    EXPECT_EQ(ids(movingObjectsFromBytes(two)), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(ids(movingObjectsFromBytes(one)), std::vector<std::string>{"c1"});
    EXPECT_EQ(first->made, 3);
    EXPECT_EQ(ids(movingObjectsFromBytes(one)), std::vector<std::string>{"c1"});
    EXPECT_EQ(first->made, 4);
    EXPECT_THROW(movingObjectsFromBytes("not json"), FeedDecodingError);

    // Objects made under another model are not handed out, nor discarded ones.
    prepareMovingObjects(one);
    auto second = std::make_shared<CountingModel>();
    FeedObjectModel::setShared(second);
    EXPECT_EQ(ids(movingObjectsFromBytes(one)), std::vector<std::string>{"c1"});
    EXPECT_EQ(second->made, 1);
    prepareMovingObjects(two);
    // Discarding drops the objects just prepared for two, so the request that follows makes them
    // again, taking second from 2 to 3 makings.
    discardPreparedMovingObjects();
    EXPECT_EQ(movingObjectsFromBytes(two).size(), 2u);
    EXPECT_EQ(second->made, 3);
    FeedObjectModel::setShared(nullptr);
    // The shared model is reset first, then anything still prepared is discarded, so no prepared
    // objects outlive this test.
    discardPreparedMovingObjects();
}

// The record count is taken from the raw text before parsing, so commas and brackets inside
// strings such as "[,,,]" must not be counted. records holds 100000 "{}" entries; both lists
// together make 200000, which is accepted, and one more "{}" makes 200001, which is refused.
TEST(AsteroidsFile, FilesBeyondAnyRealFeedAreRefusedBeforeParsing) {
    auto message = [](const std::string& text) {
        try {
            AsteroidsFile::decode(text);
        } catch (const FeedDecodingError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    // 200,001 empty records, split over both lists; commas and brackets inside strings do not count.
    std::string records = "{}";
    for (int i = 1; i < 100000; ++i)
        records += ",{}";
    EXPECT_EQ(message(R"({"version": 3, "note": "[,,,]", "objects": [)" + records + R"(], "satellites": [)" +
                      records + "]}"),
              "accepted");
    EXPECT_EQ(
        message(R"({"version": 3, "objects": [)" + records + R"(], "satellites": [)" + records + ",{}]}"),
        "The feed holds more than 200000 records (200001): refused");
    // Sixty-four mebibytes of JSON and one byte more.
    std::string padded = R"({"version": 3, "objects": []})";
    // Pads with spaces just before the closing brace, so the text stays valid JSON and is exactly
    // kMaxFeedJsonBytes long.
    padded.insert(padded.size() - 1, std::string(kMaxFeedJsonBytes - padded.size(), ' '));
    EXPECT_EQ(message(padded), "accepted");
    padded.insert(padded.size() - 1, " ");
    EXPECT_EQ(message(padded), "The feed holds more than 64 MiB of JSON (67108865 bytes): refused");
}

namespace {
// Notes the threads that decode its files.
struct ThreadNotingModel : RecordFeedModel {
    // The lock guards threads because decoding may run on the feeds' queue while the test thread
    // reads the vector.
    std::mutex lock;
    std::vector<std::thread::id> threads;
    FeedObjectList movingObjectsFromData(const std::string& bytes) override {
        {
            std::lock_guard guard(lock);
            threads.push_back(std::this_thread::get_id());
        }
        return RecordFeedModel::movingObjectsFromData(bytes);
    }
};
} // namespace

// A current documents copy is read at creation on the test thread. The answer, downloaded at once
// because the file's age was set well past... no: the update below triggers it, and it must be
// decoded on another thread. The check is that the first decode ran on this thread and the second
// did not.
TEST(CometDownloader, DownloadsAreDecodedOffTheMainQueue) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.writeDocumentsFile("comets.json", file(3, "objects", {keplerRecord("c1P")}), 600);
    std::string answer = file(3, "objects", {keplerRecord("c2P"), keplerRecord("c3P")});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    auto noting = std::make_shared<ThreadNotingModel>();
    FeedObjectModel::setShared(noting);
    CometDownloader comets;
    EXPECT_EQ(updateOnce(comets), true);
    EXPECT_EQ(ids(noting->list(MovingObjectKind::comets)), (std::vector<std::string>{"c2P", "c3P"}));
    // The stored copy was read at creation on this thread; the download once, on another.
    ASSERT_EQ(noting->threads.size(), 2u);
    EXPECT_EQ(noting->threads[0], std::this_thread::get_id());
    EXPECT_NE(noting->threads[1], std::this_thread::get_id());
    FeedObjectModel::setShared(nullptr);
}

TEST(CometDownloader, AStoredCopyPastTheFeedBoundIsNotRead) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    // No server address, so nothing is downloaded and only the reading of the two copies at
    // creation is exercised.
    world.setServerAddress("");
    std::string huge = file(3, "objects", {keplerRecord("c9P")});
    // kMaxFeedFileBytes spaces added to a valid record push the file past the bound, so it is
    // refused by size without being parsed, and the built-in c1P serves instead.
    huge.insert(huge.size() - 1, std::string(kMaxFeedFileBytes, ' '));
    world.writeDocumentsFile("comets.json", huge, 600);
    world.addResource("comets.json", file(3, "objects", {keplerRecord("c1P")}));
    test::CapturedLog log;
    CometDownloader comets;
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
    EXPECT_NE(log.text().find("holds more than 64 MiB: not read"), std::string::npos) << log.text();
}

TEST(CometDownloader, AnAnswerInflatingPastTheFeedBoundIsRefused) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    std::string good = file(3, "objects", {keplerRecord("c1P")});
    world.writeDocumentsFile("comets.json", good, 600);
    // A valid feed padded to 80 MiB: about 80 kB once packed.
    std::string huge = file(3, "objects", {keplerRecord("c2P")});
    // 80 MiB of spaces packs down to roughly 80 kB. Unpacking must stop once the output passes 64
    // MiB instead of inflating the whole answer.
    huge.insert(huge.size() - 1, std::string(std::size_t(80) << 20, ' '));
    const std::string packed = test::gzipText(huge);
    huge.clear();
    // Keeps the packed answer itself small, so the refusal can only come from the size after
    // unpacking.
    ASSERT_LT(packed.size(), std::size_t(1) << 20);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, packed, {{"Content-Type", "application/gzip"}});
    });
    CometDownloader comets;
    // Created after the downloader's creation load, so it counts only the broadcasts of the
    // refused update, and there must be none.
    BroadcastCounter changedBroadcast("cometDataDidChange");
    test::CapturedLog log;
    EXPECT_EQ(updateOnce(comets), false);
    EXPECT_EQ(test::readTextFile(comets.documentsPath()), good);
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
    EXPECT_EQ(changedBroadcast.count, 0);
    EXPECT_NE(log.text().find("unpacks to more than 64 MiB, refused"), std::string::npos) << log.text();
}

TEST(RecordFeedModel, MakesObjectsLikeTheObjectModel) {
    test::FeedWorld world;
    auto list =
        model().movingObjectsFromFile(AsteroidsFile::decode(file(3, "satellites", {keplerRecord("c1")})));
    EXPECT_EQ(ids(list), std::vector<std::string>{"c1"});

    auto message = [](const std::string& text) {
        try {
            model().movingObjectsFromFile(AsteroidsFile::decode(text));
        } catch (const FeedDecodingError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    // The version is checked before the lists, so a version-2 file fails with that message even
    // though its records are good.
    EXPECT_EQ(message(file(2, "objects", {keplerRecord("c1")})), "Incorrect version");
    EXPECT_EQ(message(R"({"version": 3})"), "No objects or satellites present");
    // One broken record fails the file; a record without names or orbit is only left out.
    std::string noWikilinks = keplerRecord("c2");
    // Removes exactly the 16 characters of "\"wikilinks\": {}," from the record, leaving valid
    // JSON without the wikilinks key.
    noWikilinks.replace(noWikilinks.find("\"wikilinks\": {},"), 16, "");
    EXPECT_NE(message(file(3, "objects", {keplerRecord("c1"), noWikilinks})), "accepted");
    std::string noOrbit = R"({"names": {"common": {}, "uniqueId": "x"}, "data": {}, "wikilinks": {},
                              "brightness": {"model": "moon"}})";
    std::string noNames =
        R"({"data": {}, "wikilinks": {}, "brightness": {"model": "moon"}, "orbit": {"className": "OrbitDE404"}})";
    auto kept = model().movingObjectsFromFile(
        AsteroidsFile::decode(file(3, "objects", {noOrbit, keplerRecord("c3"), noNames})));
    EXPECT_EQ(ids(kept), std::vector<std::string>{"c3"});
}

TEST(CometDownloader, ReplacesTheListNamesThumbnailsAndBroadcasts) {
    test::FeedWorld world;
    // No server address, so creation starts no download and every change in this test comes from
    // direct processData calls.
    world.setServerAddress("");
    CometDownloader comets;
    BroadcastCounter changed("cometDataDidChange");

    ASSERT_TRUE(comets.processData(file(3, "objects", {keplerRecord("c1P"), keplerRecord("c2P")})));
    auto list = model().list(MovingObjectKind::comets);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c1P", "c2P"}));
    auto record = dynamic_cast<RecordFeedModel::Object&>(*list[0]).record();
    // Accepting the comet file adds the "cometThumb" thumbnail to each record's data, which the
    // check reads back from the first record.
    EXPECT_EQ(record.find("data")->find("thumbnail")->asString(), "cometThumb");
    EXPECT_EQ(changed.count, 1);

    // Version 2 is refused: the list stays, nothing is posted.
    EXPECT_FALSE(comets.processData(file(2, "objects", {keplerRecord("c9P")})));
    EXPECT_FALSE(comets.processData("{ not json"));
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), (std::vector<std::string>{"c1P", "c2P"}));
    EXPECT_EQ(changed.count, 1);
}

TEST(CometDownloader, ABadDownloadNeverReplacesTheStoredFeed) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    std::string good = file(3, "objects", {keplerRecord("c1P")});
    world.writeDocumentsFile("comets.json", good, 600);
    std::string answer = file(2, "objects", {keplerRecord("c9P")});
    // The handler also checks that the comet feed asks for the versioned path under /data.
    world.server.setHandler([&](const auto& r) {
        EXPECT_EQ(r.path, "/data/comets/v3/comets.json");
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    CometDownloader comets;
    ASSERT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});

    EXPECT_EQ(updateOnce(comets), false);
    // A refused answer leaves the stored bytes identical, not just equivalent.
    EXPECT_EQ(test::readTextFile(comets.documentsPath()), good);
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});

    // A good answer replaces both.
    answer = file(3, "objects", {keplerRecord("c2P")});
    EXPECT_EQ(updateOnce(comets), true);
    // An accepted answer is stored rewritten, so only its decoded content is compared.
    EXPECT_EQ(sameFile(test::readTextFile(comets.documentsPath())), sameFile(answer));
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c2P"});
}

TEST(SatelliteDownloader, KeepsOnlyElementSetsWithin28Days) {
    double now = 2460000.5;
    FeedObjectList all;
    // now - 27.999 and now + 1 are kept. now - 28.0 and now + 28.0 fall on the boundary and are
    // dropped, so the 28-day window is open at both ends. A missing epoch and NaN are dropped as
    // well, and kept objects stay in their input order.
    for (std::optional<double> e : {std::optional<double>(now - 27.999), std::optional<double>(now - 28.0),
                                    std::optional<double>(now + 28.0), std::optional<double>(now + 1),
                                    std::optional<double>(), std::optional<double>(std::nan(""))})
        all.push_back(std::make_shared<EpochObject>(e));
    auto kept = SatelliteDownloader::keepRecent(all, now);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], all[0]);
    EXPECT_EQ(kept[1], all[3]);
}

TEST(SatelliteDownloader, GzipFeedIsFilteredStoredDecompressedAndBroadcast) {
    test::FeedWorld world;
    double now = julianDateNow();
    std::string feed = file(3, "satellites",
                            {satelliteRecord("1998-067A", now - 2), satelliteRecord("1990-037B", now - 40),
                             satelliteRecord("2000-001A", std::nullopt)});
    // The satellite feed asks for the gzip path, and the answer is served packed with a gzip
    // Content-Type.
    world.server.setHandler([&](const auto& r) {
        EXPECT_EQ(r.path, "/data/satellites/v3/satellites.json.gz");
        return LoopbackServer::response(200, test::gzipText(feed), {{"Content-Type", "application/gzip"}});
    });
    BroadcastCounter changed(SatelliteDownloader::dataDidChangeNotification());
    // Without a current-version mark no stored copy counts, so creation starts a download at once;
    // the counter was registered before this line so that broadcast is caught.
    SatelliteDownloader satellites;
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.count == 1; }));
    // Also waits up to two seconds for the stored file, rather than assuming it is on disk by the
    // time the broadcast arrives.
    test::pumpMainQueueUntil([&] { return std::filesystem::exists(satellites.documentsPath()); }, 2);
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), std::vector<std::string>{"1998-067A"});
    // The orbit without an epoch would take 0, outside the drawn dates: that record is left out of the copy.
    EXPECT_EQ(
        sameFile(test::readTextFile(satellites.documentsPath())),
        sameFile(file(3, "satellites",
                      {satelliteRecord("1998-067A", now - 2), satelliteRecord("1990-037B", now - 40)})));

    // All sets old: refused like an empty answer, the known list stays and nothing is announced.
    EXPECT_FALSE(satellites.processData(file(3, "satellites", {satelliteRecord("1990-037B", now - 40)})));
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), std::vector<std::string>{"1998-067A"});
    EXPECT_EQ(changed.count, 1);
}

// Both records in the answer are older than 28 days, so the update reports no change, the stored
// bytes are untouched and the list keeps 1998-067A.
TEST(SatelliteDownloader, AnAllStaleAnswerLeavesTheStoredCopy) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    double now = julianDateNow();
    std::string good = file(3, "satellites", {satelliteRecord("1998-067A", now - 3)});
    world.writeDocumentsFile("satellites.json", good, 600);
    std::string stale = file(
        3, "satellites", {satelliteRecord("1990-037B", now - 40), satelliteRecord("1998-067A", now - 29)});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, test::gzipText(stale), {{"Content-Type", "application/gzip"}});
    });
    SatelliteDownloader satellites;
    ASSERT_EQ(ids(model().list(MovingObjectKind::satellites)), std::vector<std::string>{"1998-067A"});
    EXPECT_EQ(updateOnce(satellites), false);
    EXPECT_EQ(test::readTextFile(satellites.documentsPath()), good);
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), std::vector<std::string>{"1998-067A"});
}

// A COSPAR designation names one satellite, however it is written: of two records of "1998-067A" and
// "98067A" the first is taken, as a stored copy is read and from an answer, which stores only the first.
TEST(SatelliteDownloader, ACOSPARDesignationNamesOneSatellite) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    double now = julianDateNow();
    // The middle record's designation is written without the century and dash, yet names the same
    // satellite as the first; 2000-001A is distinct.
    const std::string twins = file(3, "satellites",
                                   {satelliteRecord("1998-067A", now - 1), satelliteRecord("98067A", now - 1),
                                    satelliteRecord("2000-001A", now - 1)});
    world.writeDocumentsFile("satellites.json", twins, 600);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, test::gzipText(twins), {{"Content-Type", "application/gzip"}});
    });
    const std::vector<std::string> first = {"1998-067A", "2000-001A"};
    const char* const line = "Left out 1 of 3 moving-object records whose identifier an earlier record has; "
                             "the first, \"98067A\": a repeat of COSPAR 98067A";
    test::CapturedLog stored;
    SatelliteDownloader satellites;
    // The same repeat is left out both when the stored copy is read at creation and when the
    // answer is processed, and the same log line appears each time.
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), first);
    EXPECT_NE(stored.text().find(line), std::string::npos) << stored.text();

    test::CapturedLog answered;
    EXPECT_EQ(updateOnce(satellites), true);
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), first);
    EXPECT_NE(answered.text().find(line), std::string::npos) << answered.text();
    // The answer is taken but stored with the repeat removed, so a later start has nothing to
    // leave out.
    EXPECT_EQ(sameFile(test::readTextFile(satellites.documentsPath())),
              sameFile(file(3, "satellites",
                            {satelliteRecord("1998-067A", now - 1), satelliteRecord("2000-001A", now - 1)})));
}

TEST(MoonDownloader, TheFirstMoonIsTheMoonAndAnEmptyListIsRefused) {
    test::FeedWorld world;
    world.setServerAddress("");
    MoonDownloader moons;
    ASSERT_TRUE(moons.processData(file(3, "objects", {keplerRecord("m301"), keplerRecord("m401")})));
    // The first record of an accepted moon file becomes model().moon(), whatever its id.
    EXPECT_EQ(dynamic_cast<RecordFeedModel::Object&>(*model().moon()).uniqueId(), "m301");
    EXPECT_FALSE(moons.processData(file(3, "objects", {})));
    EXPECT_EQ(model().list(MovingObjectKind::moons).size(), 2u);
    // With no server address, the moon feed has no URL at all rather than a partial one.
    EXPECT_EQ(moons.url(), std::nullopt);
}

TEST(AsteroidDownloader, ReplacesTheListWithoutBroadcastOrBuiltInCopy) {
    test::FeedWorld world;
    world.setServerAddress("https://data.example.org/");
    AsteroidDownloader asteroids;
    // The URL is the server address followed by this feed's fixed path. The trailing slash of the
    // address does not double up.
    EXPECT_EQ(asteroids.url(), "https://data.example.org/data/asteroids/v5/asteroids.json.gz");
    world.addResource("asteroids.json", "{}"); // the object model's built-in file is not this feed's copy
    EXPECT_EQ(asteroids.fileName(), "asteroidOrbits.json");
    EXPECT_FALSE(asteroids.bundlePath());
    EXPECT_TRUE(asteroids.processData(file(3, "objects", {keplerRecord("a1")})));
    EXPECT_EQ(ids(model().list(MovingObjectKind::asteroids)), std::vector<std::string>{"a1"});
}

namespace {

// An exoplanet database with the given rows (SQL value lists in column order).
std::string exoplanetDatabase(const std::vector<std::string>& rows) {
    // The database is made in a temporary folder and read back as bytes, the same form an answer
    // takes. The 19 columns are in a fixed order, and each row string fills them positionally.
    test::TempDir dir;
    auto path = dir.path() / "exoplanets.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string sql =
        "create table exoplanets (position_x real, position_y real, position_z real, distanceKnown integer, "
        "mass_m_J real, radius_r_J real, orbitalPeriod_d real, semiMajorAxis_au real, eccentricity real, "
        "inclination_deg real, detectionType text, perihelionTime_JD real, name text, discoveryDate text, "
        "exoplanetEncyclopediaLink text, exoplanetDataExplorerLink text, msini_m_J real, temperature real, "
        "properName text);";
    for (const auto& r : rows)
        sql += "insert into exoplanets values (" + r + ");";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return test::readTextFile(path);
}

} // namespace

TEST(ExoplanetDownloader, ReadsRowsWithTheirDefaults) {
    test::FeedWorld world;
    world.setServerAddress("");
    ExoplanetDownloader exoplanets;
    BroadcastCounter changed("exoplanetDataDidChange");

    // A database without a planet is a broken answer.
    EXPECT_FALSE(exoplanets.processData(exoplanetDatabase({})));
    EXPECT_TRUE(model().exoplanets().empty());
    EXPECT_EQ(changed.count, 0);

    std::string full = "1.5, -2.5, 3.5, 1, 0.46, NULL, 4.2308, 0.0527, 0.0, NULL, 'Radial Velocity', NULL, "
                       "'51 Peg b', '1995', 'http://e/51', 'http://x/51', 0.46, 1284, 'Dimidium'";
    std::string sparse =
        "0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'sparse b', NULL, NULL, NULL, "
        "NULL, NULL, NULL";
    // A row without a name is no planet: it is left out.
    std::string nameless =
        "0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL";
    test::CapturedLog log;
    ASSERT_TRUE(exoplanets.processData(exoplanetDatabase({full, nameless, sparse})));
    // A nameless row is shown in the summary as "-".
    EXPECT_NE(log.text().find("Left out 1 of 3 exoplanet records with impossible values; the first, \"-\": "
                              "the row has no name"),
              std::string::npos)
        << log.text();
    auto list = model().exoplanets();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].position, (Vec3d{1.5, -2.5, 3.5}));
    EXPECT_TRUE(list[0].distanceKnown);
    EXPECT_DOUBLE_EQ(list[0].orbitalPeriod_d, 4.2308);
    EXPECT_TRUE(std::isnan(list[0].radius_r_J));
    EXPECT_EQ(list[0].detectionMethod, "Radial Velocity");
    EXPECT_EQ(list[0].commonName, "51 Peg b");
    EXPECT_EQ(list[0].properName, "Dimidium");
    EXPECT_DOUBLE_EQ(list[0].temperature, 1284);
    EXPECT_FALSE(list[1].distanceKnown);
    EXPECT_EQ(list[1].commonName, "sparse b");
    EXPECT_EQ(list[1].detectionMethod, "-");
    EXPECT_EQ(list[1].discoveryDate, "-");
    EXPECT_EQ(list[1].exoplanetEncyclopediaLink, "");
    EXPECT_EQ(list[1].properName, std::nullopt);
    EXPECT_TRUE(std::isnan(list[1].mass_m_J));
    EXPECT_EQ(changed.count, 1);

    // A NULL coordinate fails the whole file, even after good rows; so does a file that is no database.
    std::string broken =
        "1, NULL, 1, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'bad', NULL, NULL, NULL, "
        "NULL, NULL, NULL";
    // Rows are checked as a whole file: a NULL coordinate in any row refuses the file even when
    // good rows come before it, and the two earlier planets stay.
    EXPECT_FALSE(exoplanets.processData(exoplanetDatabase({full, broken})));
    EXPECT_FALSE(exoplanets.processData("SQLite format 3? no"));
    EXPECT_EQ(model().exoplanets().size(), 2u);
    EXPECT_EQ(changed.count, 1);
}

namespace {

// A database made by the statements, as the bytes a server would send.
std::string databaseFrom(const std::string& sql) {
    // Runs arbitrary SQL, so tests can build views, triggers, generated columns and virtual tables
    // that exoplanetDatabase's fixed table cannot express.
    test::TempDir dir;
    auto path = dir.path() / "made.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return test::readTextFile(path);
}

// One planet's values aliased to the reader's column names, for use as the body of a select that
// creates a view or a table.
const char* kPlanetColumns =
    "1.0 as position_x, 2.0 as position_y, 3.0 as position_z, 1 as distanceKnown, 0.5 as mass_m_J, "
    "1.0 as radius_r_J, 3.0 as orbitalPeriod_d, 0.05 as semiMajorAxis_au, 0.0 as eccentricity, "
    "88.0 as inclination_deg, 'Transit' as detectionType, 2450000.5 as perihelionTime_JD, 'b' as name, "
    "'1995' as discoveryDate, '' as exoplanetEncyclopediaLink, '' as exoplanetDataExplorerLink, "
    "0.4 as msini_m_J, 1000.0 as temperature, NULL as properName";

} // namespace

TEST(ExoplanetDatabase, OnlyATableOfFinitePositionsIsRead) {
    test::FeedWorld world;
    const std::string full = "1.5, -2.5, 3.5, 1, 0.46, NULL, 4.2308, 0.0527, 0.0, NULL, 'Radial Velocity', "
                             "NULL, '51 Peg b', '1995', '', '', 0.46, 1284, NULL";
    ASSERT_TRUE(readExoplanetDatabase(exoplanetDatabase({full})));
    EXPECT_FALSE(readExoplanetDatabase(exoplanetDatabase({})));
    // SQLite reads a literal this large as an infinite real, so each row has an infinite x
    // coordinate, and a single such row refuses the database.
    for (const char* position : {"9e999", "-9e999"}) {
        std::string row = full;
        // Replaces the first three characters, "1.5", with the infinite value.
        row.replace(0, 3, position);
        EXPECT_FALSE(readExoplanetDatabase(exoplanetDatabase({full, row}))) << position;
    }
    // A view, even a harmless one, is not the table.
    EXPECT_FALSE(readExoplanetDatabase(
        databaseFrom("create view exoplanets as select " + std::string(kPlanetColumns))));
}

// The view itself could never be fully read. The 5-second limit shows it is refused before any row
// is fetched, rather than stopped later.
TEST(ExoplanetDatabase, ARecursiveViewIsRefusedAtOnce) {
    // A view that never ends would hold the main thread and grow without bound: the reader refuses it at
    // once.
    std::string bytes = databaseFrom(
        "create view exoplanets as with recursive r(n) as (select 1 union all select n + 1 from r) select " +
        std::string(kPlanetColumns) + " from r");
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(readExoplanetDatabase(bytes));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 5.0);
}

TEST(ExoplanetDatabase, TheDownloadedCopyIsNeverWrittenTo) {
    // A trigger would fire on a write; the copy is opened read-only, so none can happen.
    std::string bytes = databaseFrom("create table exoplanets as select " + std::string(kPlanetColumns) +
                                     "; create table log (x); create trigger t after insert on exoplanets "
                                     "begin insert into log values (1); end;");
    // If the copy were written to, the trigger would insert into log; the read succeeds and
    // returns the single planet, so no insert can have been needed.
    auto planets = readExoplanetDatabase(bytes);
    ASSERT_TRUE(planets);
    EXPECT_EQ(planets->size(), 1u);
    EXPECT_EQ(planets->at(0).commonName, "b");
}

// Each feed first gets a one-record list. An empty list of the right shape must then return false
// and leave all three lists exactly as they were.
TEST(EmptyFeeds, AnEmptyAnswerNeverReplacesTheKnownObjects) {
    test::FeedWorld world;
    world.setServerAddress("");
    CometDownloader comets;
    AsteroidDownloader asteroids;
    SatelliteDownloader satellites;
    double now = julianDateNow();
    ASSERT_TRUE(comets.processData(file(3, "objects", {keplerRecord("c1P")})));
    ASSERT_TRUE(asteroids.processData(file(3, "objects", {keplerRecord("a1")})));
    ASSERT_TRUE(satellites.processData(file(3, "satellites", {satelliteRecord("1998-067A", now - 1)})));

    EXPECT_FALSE(comets.processData(file(3, "objects", {})));
    EXPECT_FALSE(asteroids.processData(file(3, "objects", {})));
    EXPECT_FALSE(satellites.processData(file(3, "satellites", {})));
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
    EXPECT_EQ(ids(model().list(MovingObjectKind::asteroids)), std::vector<std::string>{"a1"});
    EXPECT_EQ(ids(model().list(MovingObjectKind::satellites)), std::vector<std::string>{"1998-067A"});
}

// The answer is a valid file with no records: the update reports no change and the stored copy
// keeps its bytes.
TEST(EmptyFeeds, AnEmptyDownloadLeavesTheStoredCopy) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    std::string good = file(3, "objects", {keplerRecord("c1P")});
    world.writeDocumentsFile("comets.json", good, 600);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, file(3, "objects", {}), {{"Content-Type", "application/json"}});
    });
    CometDownloader comets;
    EXPECT_EQ(updateOnce(comets), false);
    EXPECT_EQ(test::readTextFile(comets.documentsPath()), good);
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
}

namespace {

// The id of a process that has ended (a child made and waited for here).
pid_t endedProcess() {
    // The child exits at once and waitpid reaps it, so the returned pid names a process that no
    // longer runs.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Sets TMPDIR for its lifetime.
class TemporaryFolder {
public:
    // Sets TMPDIR for the object's lifetime and restores any previous value, or unsets it, on
    // destruction.
    explicit TemporaryFolder(const std::string& path) {
        if (const char* previous = std::getenv("TMPDIR")) saved_ = previous;
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> saved_;
};

} // namespace

TEST(ExoplanetDatabase, TheTemporaryFolderKeepsNoCopyNorWriteAheadLog) {
    std::string bytes = databaseFrom("pragma journal_mode = wal; create table exoplanets as select " +
                                     std::string(kPlanetColumns));
    ASSERT_GE(bytes.size(), 100u);
    // Byte 18 of the header is checked so the test knows its input really is in write-ahead-log
    // mode, the case that would leave a -wal file beside a copy.
    ASSERT_EQ(bytes[18], 2); // saved in write-ahead-log mode
    test::TempDir temporary;
    // A shared temporary folder, as /tmp is.
    const auto shared = temporary.path() / "tmp";
    std::filesystem::create_directory(shared);
    // World-writable with the sticky bit, so the folder counts as shared.
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    // What a run that has ended left goes, whatever its age; copies of runs still going stay. So do a
    // user's own files that an earlier version's names would match, and links of any of these names.
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getpid());
    // The ended pid's copy, its -wal and its .tmp- file must go. The running process's copy and
    // pid 1's copy stay, because pid 1 is a running process. Names without a pid, such as an
    // earlier version's or the user's own, stay too, because the folder is shared.
    for (const std::string& name : std::vector<std::string>{
             "orvella-" + ended + "-0123abcdef.db", "orvella-" + ended + "-0123abcdef.db-wal",
             "orvella-" + ended + "-0123abcdef.db.tmp-Ab12Cd", "orvella-89abcdef.db.tmp-XyZ123",
             "orvella-2024.db", "orvella-" + running + "-4567.db", "orvella-1-89ab.db", "orvella-notes.db"})
        std::ofstream(shared / name) << "x";
    std::ofstream(temporary.path() / "target.db") << "kept";
    // A link named like an ended run's copy, pointing outside the folder: it must stay, and its
    // target must keep its text.
    std::filesystem::create_symlink(temporary.path() / "target.db",
                                    shared / ("orvella-" + ended + "-feed.db"));
    std::optional<std::vector<ExoplanetRecord>> planets;
    {
        TemporaryFolder folder(shared.string());
        planets = readExoplanetDatabase(bytes);
    }
    ASSERT_TRUE(planets);
    EXPECT_EQ(planets->size(), 1u);
    auto names = [](const std::filesystem::path& dir) {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    };
    std::vector<std::string> kept{
        "orvella-" + running + "-4567.db", "orvella-1-89ab.db", "orvella-notes.db",
        "orvella-89abcdef.db.tmp-XyZ123",  "orvella-2024.db",   "orvella-" + ended + "-feed.db"};
    std::sort(kept.begin(), kept.end());
    // Besides the cleanup of old names, the read itself must leave no copy or -wal of its own in
    // the folder.
    EXPECT_EQ(names(shared), kept);
    EXPECT_EQ(test::readTextFile(temporary.path() / "target.db"), "kept");
}

// In a shared folder only this user's copies go: another user's copy of a run that has ended stays, also
// for root, whom the folder's sticky bit would let remove it.
TEST(ExoplanetDatabase, AnotherUsersCopyInASharedFolderStays) {
    // Without root, a file cannot be given to another user, so the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    test::TempDir temporary;
    const auto shared = temporary.path() / "tmp";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const std::string ended = std::to_string(endedProcess());
    const auto theirs = shared / ("orvella-" + ended + "-0123abcdef.db");
    const auto mine = shared / ("orvella-" + ended + "-4567.db");
    std::ofstream(theirs) << "theirs";
    std::ofstream(mine) << "mine";
    // The file is handed to uid 65534, as the message says, so it is another user's.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0) << "the user nobody's file";
    // The return value is the number of files removed: only this user's ended copy. Root could
    // delete the other file, but must not.
    EXPECT_EQ(removeAbandonedCopies(shared), 1);
    EXPECT_EQ(test::readTextFile(theirs), "theirs");
    EXPECT_FALSE(std::filesystem::exists(mine));
}

// The same four names are put in two owner-only folders; only the one named Orvella may lose an
// earlier version's names.
TEST(ExoplanetDatabase, AnEarlierVersionsCopiesGoOnlyFromAPrivateFolderOfItsOwn) {
    test::TempDir temporary;
    const std::string ended = std::to_string(endedProcess());
    const auto own = temporary.path() / "Orvella";
    const auto other = temporary.path() / "private";
    for (const auto& dir : {own, other}) {
        std::filesystem::create_directory(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        for (const std::string& name :
             {std::string("orvella-0123abcdef.db"), std::string("orvella-89ab.db.tmp-XyZ123"),
              "orvella-" + ended + "-0123.db", std::string("orvella-notes.db")})
            std::ofstream(dir / name) << "x";
    }
    // Removed from Orvella's own folder: the two earlier-version names and the ended pid's copy;
    // the user's "notes" file stays.
    EXPECT_EQ(removeAbandonedCopies(own), 3);
    EXPECT_TRUE(std::filesystem::exists(own / "orvella-notes.db"));
    // A private folder that is not Orvella's keeps the earlier names: they may be the user's own.
    EXPECT_EQ(removeAbandonedCopies(other), 1);
    EXPECT_TRUE(std::filesystem::exists(other / "orvella-0123abcdef.db"));
    EXPECT_TRUE(std::filesystem::exists(other / "orvella-89ab.db.tmp-XyZ123"));
    // The same folder open to others is not private.
    std::ofstream(own / "orvella-0123abcdef.db") << "x";
    std::filesystem::permissions(own, std::filesystem::perms::all);
    // The folder is made open to all, so it is no longer private and the earlier-version name is
    // left alone: nothing is removed.
    EXPECT_EQ(removeAbandonedCopies(own), 0);
}

TEST(ExoplanetDatabase, ATemporaryFolderThatTakesNoCopySaysWhy) {
    const std::string bytes =
        databaseFrom("create table exoplanets as select " + std::string(kPlanetColumns));
    // A folder where nothing can be made.
    {
        // /sys accepts no new files, so the copy cannot be made. The log must name the folder and
        // give the reason in parentheses before the closing phrase.
        TemporaryFolder folder("/sys");
        test::CapturedLog log;
        EXPECT_FALSE(readExoplanetDatabase(bytes));
        EXPECT_NE(log.text().find("The exoplanet database cannot be copied to /sys to be read ("),
                  std::string::npos)
            << log.text();
        EXPECT_NE(log.text().find("): the exoplanets are not loaded"), std::string::npos) << log.text();
    }
    // A folder that fills up during the copy: a file size limit stands in for a full disk.
    test::TempDir temporary;
    TemporaryFolder folder(temporary.path().string());
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Writes past 1024 bytes now fail as a full disk would. SIGXFSZ is ignored because its default
    // action ends the process; this way the write returns an error ("File too large") instead.
    small.rlim_cur = 1024;
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<std::vector<ExoplanetRecord>> planets;
    test::CapturedLog log;
    planets = readExoplanetDatabase(bytes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(planets);
    EXPECT_NE(log.text().find("to be read (File too large): the exoplanets are not loaded"),
              std::string::npos)
        << log.text();
    // The partial copy left by the failed write must be removed, so the folder is empty again.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

namespace {

// Notes the threads that make planets.
struct PlanetThreadNotingModel : RecordFeedModel {
    std::mutex lock;
    std::vector<std::thread::id> threads;
    // Notes the thread that turns read records into planets. The lock guards threads because this
    // may run on the feeds' queue while the test thread reads it.
    std::shared_ptr<FeedExoplanets> exoplanetsFromRecords(std::vector<ExoplanetRecord> exoplanets) override {
        {
            std::lock_guard guard(lock);
            threads.push_back(std::this_thread::get_id());
        }
        return RecordFeedModel::exoplanetsFromRecords(std::move(exoplanets));
    }
};

// A valid row at position (1, 2, 3) with a known distance and the given name; every orbit column
// is NULL.
std::string planetRow(const std::string& name) {
    return "1, 2, 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, 'Transit', NULL, '" + name +
           "', '2001', '', '', NULL, NULL, NULL";
}

std::vector<std::string> planetNames() {
    std::vector<std::string> names;
    for (const auto& planet : model().exoplanets())
        names.push_back(planet.commonName);
    return names;
}

// A database of `count` planets at the origin, all named "p", every other column NULL: about 25 bytes a
// planet.
std::string databaseOfPlanets(int count) {
    // The recursive select makes exactly count rows; every row shares one name and position, and
    // all other columns are NULL.
    std::string columns = "0 as position_x, 0 as position_y, 0 as position_z, 'p' as name";
    for (const char* column :
         {"distanceKnown", "mass_m_J", "radius_r_J", "orbitalPeriod_d", "semiMajorAxis_au", "eccentricity",
          "inclination_deg", "detectionType", "perihelionTime_JD", "discoveryDate",
          "exoplanetEncyclopediaLink", "exoplanetDataExplorerLink", "msini_m_J", "temperature", "properName"})
        columns += std::string(", NULL as ") + column;
    return databaseFrom("create table exoplanets as with recursive r(n) as (select 1 union all select n + 1 "
                        "from r limit " +
                        std::to_string(count) + ") select " + columns + " from r");
}

// A good database of one planet with zero bytes after its last page, `size` bytes in all.
std::string paddedDatabase(std::size_t size) {
    std::string bytes = exoplanetDatabase({planetRow("padded b")});
    // Zero bytes after the last page, so the file size can reach any value while its content stays
    // one readable planet.
    bytes.resize(size, '\0');
    return bytes;
}

} // namespace

TEST(ExoplanetDownloader, DownloadsAreReadOffTheMainQueue) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    // A current stored copy 600 s old is read at creation; the update below brings the answer.
    world.writeDocumentsFile("exoplanets.db", exoplanetDatabase({planetRow("stored b")}), 600);
    const std::string answer = exoplanetDatabase({planetRow("new b"), planetRow("new c")});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/octet-stream"}});
    });
    auto noting = std::make_shared<PlanetThreadNotingModel>();
    FeedObjectModel::setShared(noting);
    ExoplanetDownloader exoplanets;
    EXPECT_EQ(planetNames(), std::vector<std::string>{"stored b"});
    BroadcastCounter changed("exoplanetDataDidChange");
    EXPECT_EQ(updateOnce(exoplanets), true);
    EXPECT_EQ(planetNames(), (std::vector<std::string>{"new b", "new c"}));
    // The stored file is read back with the same reader and must hold the two new planets.
    auto stored = readExoplanetDatabase(test::readTextFile(exoplanets.documentsPath()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);
    EXPECT_EQ(changed.count, 1);
    // The stored copy was read at creation on this thread; the download once, on another.
    ASSERT_EQ(noting->threads.size(), 2u);
    EXPECT_EQ(noting->threads[0], std::this_thread::get_id());
    EXPECT_NE(noting->threads[1], std::this_thread::get_id());
    FeedObjectModel::setShared(nullptr);
}

TEST(ExoplanetDatabase, DatabasesBeyondAnyRealCatalogueAreRefused) {
    test::FeedWorld world;
    struct Case {
        std::string bytes;
        std::optional<std::string> refusal; // the log line, or nothing when read
    };
    // Pairs on each side of a bound: kMaxExoplanetRows rows are read and one more is refused; a
    // file of exactly kMaxFeedFileBytes is read and one byte more is refused, with the size shown
    // in the message.
    const Case cases[] = {
        {databaseOfPlanets(int(kMaxExoplanetRows)), std::nullopt},
        {databaseOfPlanets(int(kMaxExoplanetRows) + 1),
         "The exoplanet database holds more than 200000 planets: refused"},
        {paddedDatabase(kMaxFeedFileBytes), std::nullopt},
        {paddedDatabase(kMaxFeedFileBytes + 1),
         "The exoplanet database holds more than 64 MiB (67108865 bytes): refused"},
    };
    // The size bounds apart from the time bound (EachBoundRefusesOnItsOwn has that): a loaded machine may
    // take more than the program's 10 seconds over 200,000 rows.
    ExoplanetReadLimits untimed;
    // The time bound is raised so that only the size bounds can refuse here.
    untimed.maxSeconds = 3600;
    for (const Case& c : cases) {
        test::CapturedLog log;
        auto planets = readExoplanetDatabase(c.bytes, untimed);
        EXPECT_EQ(planets.has_value(), !c.refusal) << c.bytes.size();
        if (c.refusal) {
            EXPECT_NE(log.text().find(*c.refusal), std::string::npos) << log.text();
        }
    }
}

// A read that outlasts its time limit is stopped and refused; the same database without one is read.
TEST(ExoplanetDownloader, AnAnswerBeyondTheBoundsLeavesTheStoredCopyAndTheList) {
    struct Case {
        std::string answer;
        const char* contentType;
        const char* refusal;
    };
    // Too many planets, and a database padded with zeros past 64 MiB: each well under a mebibyte packed.
    const Case cases[] = {
        {test::gzipText(databaseOfPlanets(int(kMaxExoplanetRows) + 1)), "application/gzip",
         "holds more than 200000 planets: refused"},
        {test::gzipText(paddedDatabase(kMaxFeedFileBytes + 1)), "application/gzip",
         "unpacks to more than 64 MiB, refused"},
    };
    // Both answers are packed so the first refusal comes from reading the rows and the second from
    // unpacking. Either way the stored bytes, the list and the broadcast count must stay as they
    // were.
    for (const Case& c : cases) {
        // Confirms that each packed answer is small, so the bounds are met only after unpacking.
        ASSERT_LT(c.answer.size(), std::size_t(1) << 20);
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        const std::string good = exoplanetDatabase({planetRow("stored b")});
        world.writeDocumentsFile("exoplanets.db", good, 600);
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, c.answer, {{"Content-Type", c.contentType}});
        });
        ExoplanetDownloader exoplanets;
        BroadcastCounter changed("exoplanetDataDidChange");
        test::CapturedLog log;
        EXPECT_EQ(updateOnce(exoplanets), false) << c.refusal;
        EXPECT_EQ(test::readTextFile(exoplanets.documentsPath()), good);
        EXPECT_EQ(planetNames(), std::vector<std::string>{"stored b"});
        EXPECT_EQ(changed.count, 0);
        EXPECT_NE(log.text().find(c.refusal), std::string::npos) << log.text();
    }
}

TEST(CacheDownloader, StoredCopiesAreReadableByTheUserOnly) {
    test::FeedWorld world;
    std::string answer = file(3, "objects", {keplerRecord("c2P")});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    // With umask 0, the mode the code asks for reaches the file unchanged, so 0600 on the file
    // shows it was requested explicitly rather than produced by the umask.
    mode_t previous = ::umask(0);
    CometDownloader comets;
    const bool answered = updateOnce(comets).has_value();
    ::umask(previous);
    ASSERT_TRUE(answered);
    struct stat st {};
    ASSERT_EQ(::stat(comets.documentsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

namespace {

// The hostile database of the data server: a "name" column generated at each reading as a text of almost
// a gigabyte, over 600 rows, in a file of under 32 KB.
std::string databaseWithEnormousGeneratedNames() {
    // The name column is added as a virtual generated column, computed anew at each read. The file
    // stays tiny while each name would be about 900 million characters, so the reader must refuse
    // from the schema alone.
    return databaseFrom(
        "create table exoplanets (position_x real, position_y real, position_z real, distanceKnown integer, "
        "mass_m_J real, radius_r_J real, orbitalPeriod_d real, semiMajorAxis_au real, eccentricity real, "
        "inclination_deg real, detectionType text, perihelionTime_JD real, seed integer, discoveryDate text, "
        "exoplanetEncyclopediaLink text, exoplanetDataExplorerLink text, msini_m_J real, temperature real, "
        "properName text);"
        "insert into exoplanets (position_x, position_y, position_z, distanceKnown, seed) "
        "with recursive r(n) as (select 1 union all select n + 1 from r limit 600) select 1, 2, 3, 1, n from "
        "r;"
        "alter table exoplanets add column name text generated always as "
        "(printf('%.*c', 900000000 + seed, 'x')) virtual;");
}

} // namespace

TEST(ExoplanetDownloader, AGeneratedColumnOfEnormousValuesIsRefusedAndTheStoredCopyKept) {
    const std::string hostile = databaseWithEnormousGeneratedNames();
    // Confirms the whole database is under 32 KB, so no size bound on the file can be what refuses
    // it.
    ASSERT_LT(hostile.size(), 32u * 1024);
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    const std::string good = exoplanetDatabase({planetRow("stored b")});
    world.writeDocumentsFile("exoplanets.db", good, 600);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, hostile, {{"Content-Type", "application/octet-stream"}});
    });
    ExoplanetDownloader exoplanets;
    BroadcastCounter changed("exoplanetDataDidChange");
    test::CapturedLog log;
    EXPECT_EQ(updateOnce(exoplanets), false);
    EXPECT_EQ(test::readTextFile(exoplanets.documentsPath()), good);
    EXPECT_EQ(planetNames(), std::vector<std::string>{"stored b"});
    EXPECT_EQ(changed.count, 0);
    EXPECT_NE(log.text().find("The exoplanet database has a generated or hidden column \"name\": refused"),
              std::string::npos)
        << log.text();
}

// Each bound refuses on its own, whatever the schema lets through.
TEST(ExoplanetDatabase, EachBoundRefusesOnItsOwn) {
    test::FeedWorld world;
    // Names cycle through a..z with the row index, so rows never share a name unless there are
    // more than 26.
    auto rowsNamed = [](int count, std::size_t length) {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(planetRow(std::string(length, 'a' + char(i % 26))));
        return rows;
    };
    std::string allColumns =
        "position_x real, position_y real, position_z real, distanceKnown integer, "
        "mass_m_J real, radius_r_J real, orbitalPeriod_d real, semiMajorAxis_au real, "
        "eccentricity real, inclination_deg real, detectionType text, "
        "perihelionTime_JD real, name text, discoveryDate text, "
        "exoplanetEncyclopediaLink text, exoplanetDataExplorerLink text, msini_m_J real, "
        "temperature real";
    struct Case {
        const char* what;
        std::string bytes;
        ExoplanetReadLimits limits;
        std::string refusal;
    };
    ExoplanetReadLimits smallText;
    smallText.maxTextBytes = 1000;
    ExoplanetReadLimits noTime;
    noTime.maxSeconds = 0;
    noTime.progressSteps = 1;
    // The rows are counted before any is read: a row that cannot be read never gets its turn.
    ExoplanetReadLimits oneRow;
    oneRow.maxRows = 1;
    std::vector<std::string> unreadableFirst = rowsNamed(1, 70000);
    unreadableFirst.push_back(planetRow("b"));
    // The first case uses default limits: a single 70000-byte value already fails at SQLite's own
    // value-length check. The 20 names of 100 characters make 2000 bytes, over the 1000-byte
    // total. maxSeconds 0 with a progress check at every step refuses at once.
    const Case cases[] = {
        {"a stored value past the value bound",
         exoplanetDatabase(rowsNamed(1, 70000)),
         {},
         "The exoplanet database cannot be read: string or blob too big: refused"},
        {"more rows than the bound, the first unreadable", exoplanetDatabase(unreadableFirst), oneRow,
         "The exoplanet database holds more than 1 planets: refused"},
        {"text past the total bound", exoplanetDatabase(rowsNamed(20, 100)), smallText,
         "The exoplanet database holds more than 1000 bytes of text: refused"},
        {"no time left", exoplanetDatabase({planetRow("b")}), noTime,
         "The exoplanet database was not read within 0 seconds: refused"},
        {"a stored generated column",
         databaseFrom("create table exoplanets (" + allColumns +
                      ", properName text generated always as (name || '!') stored)"),
         {},
         "The exoplanet database has a generated or hidden column \"properName\": refused"},
        {"a missing column",
         databaseFrom("create table exoplanets (" + allColumns + ")"),
         {},
         "The exoplanet database has no column properName: refused"},
        {"a virtual table",
         databaseFrom("create virtual table exoplanets using fts5(" +
                      std::string("position_x, position_y, position_z, distanceKnown, mass_m_J, radius_r_J, "
                                  "orbitalPeriod_d, semiMajorAxis_au, eccentricity, inclination_deg, "
                                  "detectionType, perihelionTime_JD, name, discoveryDate, "
                                  "exoplanetEncyclopediaLink, exoplanetDataExplorerLink, msini_m_J, "
                                  "temperature, properName)")),
         {},
         "The exoplanet database has a virtual exoplanets table: refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CapturedLog log;
        EXPECT_FALSE(readExoplanetDatabase(c.bytes, c.limits));
        EXPECT_NE(log.text().find(c.refusal), std::string::npos) << log.text();
    }
    // The same bytes within the bounds are read.
    EXPECT_TRUE(readExoplanetDatabase(exoplanetDatabase(rowsNamed(20, 100))));
    EXPECT_TRUE(readExoplanetDatabase(exoplanetDatabase({planetRow("b")})));
}

namespace {

// An exoplanet row with the given orbit columns (SQL values) and name.
std::string planetWithOrbit(const std::string& name, const std::string& period, const std::string& axis,
                            const std::string& eccentricity, const std::string& inclination,
                            const std::string& mass = "NULL") {
    // Same layout as planetRow, with period, semi-major axis, eccentricity, inclination and mass
    // set by the caller.
    return "1, 2, 3, 1, " + mass + ", NULL, " + period + ", " + axis + ", " + eccentricity + ", " +
           inclination + ", 'Transit', NULL, '" + name + "', '2001', '', '', NULL, NULL, NULL";
}

} // namespace

TEST(ExoplanetDatabase, RowsWithImpossibleValuesAreLeftOut) {
    test::FeedWorld world;
    test::CapturedLog log;
    // Left out: negative eccentricity, zero semi-major axis, inclination 181, negative period,
    // infinite mass, and a 257-character name. Kept: all orbit values unknown, and a 256-character
    // name with inclination exactly 180, so these bounds include their end points.
    auto planets = readExoplanetDatabase(exoplanetDatabase({
        planetWithOrbit("good b", "4.2", "0.05", "0.0", "88"),
        planetWithOrbit("unknown c", "NULL", "NULL", "NULL", "NULL"),
        planetWithOrbit("bad e", "4.2", "0.05", "-0.1", "88"),
        planetWithOrbit("bad a", "4.2", "0", "0.1", "88"),
        planetWithOrbit("bad i", "4.2", "0.05", "0.1", "181"),
        planetWithOrbit("bad P", "-1", "0.05", "0.1", "88"),
        planetWithOrbit("bad mass", "4.2", "0.05", "0.1", "88", "9e999"),
        planetWithOrbit(std::string(257, 'n'), "4.2", "0.05", "0.1", "88"),
        planetWithOrbit(std::string(256, 'n'), "4.2", "0.05", "0.1", "180"),
    }));
    ASSERT_TRUE(planets);
    std::vector<std::string> names;
    for (const auto& p : *planets)
        names.push_back(p.commonName.size() > 20 ? "256 n" : p.commonName);
    EXPECT_EQ(names, (std::vector<std::string>{"good b", "unknown c", "256 n"}));
    EXPECT_NE(
        log.text().find("Left out 6 of 9 exoplanet records with impossible values; the first, \"bad e\": "
                        "eccentricity -0.1 is below 0"),
        std::string::npos)
        << log.text();
}

TEST(ExoplanetDownloader, AnAnswerWithTooFewUsablePlanetsLeavesTheStoredCopy) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    const std::string good =
        exoplanetDatabase({planetRow("b1"), planetRow("b2"), planetRow("b3"), planetRow("b4")});
    world.writeDocumentsFile("exoplanets.db", good, 600);
    std::string answer = exoplanetDatabase({planetRow("n1"), planetWithOrbit("x1", "4", "1", "-1", "0"),
                                            planetWithOrbit("x2", "4", "-1", "0", "0"),
                                            planetWithOrbit("x3", "4", "1", "0", "-5")});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/octet-stream"}});
    });
    ExoplanetDownloader exoplanets;
    ASSERT_EQ(exoplanets.countInUse(), 4u);
    test::CapturedLog log;
    EXPECT_EQ(updateOnce(exoplanets), false);
    EXPECT_EQ(test::readTextFile(exoplanets.documentsPath()), good);
    EXPECT_EQ(planetNames(), (std::vector<std::string>{"b1", "b2", "b3", "b4"}));
    EXPECT_NE(log.text().find("The exoplanet answer holds 1 usable records against 4 in use: refused"),
              std::string::npos)
        << log.text();
    // Half the list is enough.
    answer =
        exoplanetDatabase({planetRow("n1"), planetRow("n2"), planetWithOrbit("x1", "4", "1", "-1", "0")});
    EXPECT_EQ(updateOnce(exoplanets), true);
    EXPECT_EQ(planetNames(), (std::vector<std::string>{"n1", "n2"}));
    // After the accepted answer, countInUse is the new list's 2, which becomes the measure for the
    // next answer.
    EXPECT_EQ(exoplanets.countInUse(), 2u);
}

// Answers whose rows have no name, or all share one name, never replace the planets or the stored copy; the
// next start reads the stored copy without a row left out.
TEST(ExoplanetDownloader, NamelessOrRepeatedRowsNeverReplaceThePlanets) {
    const std::string nameless =
        "1, 2, 3, 1, NULL, NULL, NULL, NULL, NULL, NULL, 'Transit', NULL, NULL, '2001', "
        "'', '', NULL, NULL, NULL";
    struct Case {
        const char* what;
        std::string answer;
        const char* logged;
    };
    // 200 nameless rows leave none usable. 200 rows of one name keep only the first, and 1 usable
    // against 4 in use is refused as well.
    const Case cases[] = {
        {"rows without a name", exoplanetDatabase(std::vector<std::string>(200, nameless)),
         "Left out 200 of 200 exoplanet records with impossible values; the first, \"-\": the row has no "
         "name"},
        {"rows of one name", exoplanetDatabase(std::vector<std::string>(200, planetRow("same b"))),
         "Left out 199 of 200 exoplanet records whose name an earlier row has; the first, \"same b\""},
    };
    const std::vector<std::string> inUse{"b1", "b2", "b3", "b4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        const std::string good =
            exoplanetDatabase({planetRow("b1"), planetRow("b2"), planetRow("b3"), planetRow("b4")});
        world.writeDocumentsFile("exoplanets.db", good, 600);
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, c.answer, {{"Content-Type", "application/octet-stream"}});
        });
        {
            ExoplanetDownloader exoplanets;
            ASSERT_EQ(exoplanets.countInUse(), 4u);
            test::CapturedLog log;
            EXPECT_EQ(updateOnce(exoplanets), false);
            EXPECT_EQ(test::readTextFile(exoplanets.documentsPath()), good);
            EXPECT_EQ(planetNames(), inUse);
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
            EXPECT_NE(log.text().find("refused"), std::string::npos) << log.text();
        }
        test::CapturedLog restart;
        // The stored copy was never replaced, so a new start reads the original four rows and logs
        // nothing left out.
        ExoplanetDownloader restarted;
        EXPECT_EQ(planetNames(), inUse);
        EXPECT_EQ(restart.text().find("Left out"), std::string::npos) << restart.text();
    }
}

namespace {

// The names of a stored exoplanet database's rows in file order, and how many rows hold an eccentricity
// below 0, read with SQLite directly.
std::pair<std::vector<std::string>, int> storedRows(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    // second stays -1 if the database cannot be opened or the count query fails, so a failed read
    // never looks like "no bad rows".
    std::pair<std::vector<std::string>, int> rows{{}, -1};
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select name from exoplanets order by rowid", -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            rows.first.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        s = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from exoplanets where eccentricity < 0", -1, &s, nullptr);
        if (s && sqlite3_step(s) == SQLITE_ROW) rows.second = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return rows;
}

// A downloader of a file of its own, for its answers' way through the feeds' one serial queue: once its
// update is answered, everything handed to that queue before it has run.
class FeedQueueDrain : public CacheDownloader {
public:
    // Interval 0, and processData accepts anything, so each update of this feed simply completes
    // once its turn on the queue comes.
    explicit FeedQueueDrain(const std::string& url) : CacheDownloader("drain.bin", url, 0) {}
    bool processData(const std::string&) override { return true; }
};

} // namespace

// A row that fails the checks keeps the copy in use's version of its planet (the stored copy, else the
// built-in one), and the stored copy becomes the accepted rows only, read again at the next start without
// a row left out.
TEST(ExoplanetDownloader, FailingRowsKeepTheirStoredPlanetAndOnlyAcceptedRowsAreStored) {
    // kept b is in use with eccentricity 0.0. In the answer it fails with -0.1, so the version in
    // use is kept. lost x fails and has none in use, so it is dropped. old c passes and takes the
    // answer's values. gone d is absent from the answer and goes.
    const std::string inUse = exoplanetDatabase(
        {planetWithOrbit("kept b", "4.2", "0.05", "0.0", "88"), planetRow("old c"), planetRow("gone d")});
    const std::string answer = exoplanetDatabase({
        planetRow("new a"),
        planetWithOrbit("kept b", "4.2", "0.05", "-0.1", "88"),
        planetWithOrbit("lost x", "-1", "0.05", "0.1", "88"),
        planetWithOrbit("old c", "5.0", "0.06", "0.1", "80"),
    });
    const std::vector<std::string> taken{"new a", "kept b", "old c"};
    // Runs once with the in-use copy stored in documents and once built in: either must serve as
    // the source of kept versions.
    for (const bool builtIn : {false, true}) {
        SCOPED_TRACE(builtIn ? "built-in copy" : "stored copy");
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        if (builtIn)
            world.addResource("exoplanets.db", inUse);
        else
            world.writeDocumentsFile("exoplanets.db", inUse, 600);
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answer, {{"Content-Type", "application/octet-stream"}});
        });
        {
            ExoplanetDownloader exoplanets;
            ASSERT_EQ(planetNames(), (std::vector<std::string>{"kept b", "old c", "gone d"}));
            {
                test::CapturedLog log;
                ASSERT_EQ(updateOnce(exoplanets), true);
                EXPECT_NE(log.text().find("Kept the stored version of 1 exoplanet records"),
                          std::string::npos)
                    << log.text();
            }
            EXPECT_EQ(planetNames(), taken);
            auto list = model().exoplanets();
            ASSERT_EQ(list.size(), 3u);
            EXPECT_DOUBLE_EQ(list[1].eccentricity, 0.0);
            EXPECT_DOUBLE_EQ(list[2].orbitalPeriod_d, 5.0);
            EXPECT_EQ(exoplanets.countInUse(), 3u);

            // The file holds the accepted rows only, and reads back as they were taken.
            EXPECT_EQ(storedRows(exoplanets.documentsPath()), std::make_pair(taken, 0));
            auto stored = readExoplanetDatabase(test::readTextFile(exoplanets.documentsPath()));
            ASSERT_TRUE(stored);
            ASSERT_EQ(stored->size(), 3u);
            EXPECT_EQ((*stored)[1].commonName, "kept b");
            EXPECT_DOUBLE_EQ((*stored)[1].eccentricity, 0.0);
            EXPECT_DOUBLE_EQ((*stored)[2].semiMajorAxis_au, 0.06);
        }
        // The first run is over, and with it its own download at start (made at once without a stored
        // copy): the restart's lines are taken once no reading of an answer of it still runs.
        FeedQueueDrain drain(world.server.url("/drain"));
        // Barrier: the first run's own download and reading are finished before the restart's log
        // is captured.
        ASSERT_EQ(updateOnce(drain), true);

        test::CapturedLog restart;
        ExoplanetDownloader again;
        EXPECT_EQ(planetNames(), taken);
        EXPECT_EQ(restart.text().find("Left out"), std::string::npos) << restart.text();
    }
}

// The program's own database of rows reads back as those rows, unknown values and defaults included.
TEST(ExoplanetDatabase, TheStoredDatabaseReadsBackAsTheRowsItWasMadeOf) {
    test::FeedWorld world;
    auto rows = readExoplanetDatabase(exoplanetDatabase(
        {"1.5, -2.5, 3.5, 1, 0.46, NULL, 4.2308, 0.0527, 0.0, NULL, 'Radial Velocity', 2450001.5, "
         "'51 Peg b', '1995', 'http://e/51', 'http://x/51', 0.46, 1284, 'Dimidium'",
         "0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL"}));
    ASSERT_TRUE(rows);
    // Writes the read rows as the program's own database; reading it back must give the same
    // values.
    auto bytes = exoplanetDatabaseBytes(*rows);
    ASSERT_TRUE(bytes);
    auto back = readExoplanetDatabase(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), rows->size());
    // Unknown numbers read as NaN, and NaN never equals itself, so two NaNs count as the same
    // here.
    auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const ExoplanetRecord& a = (*rows)[i];
        const ExoplanetRecord& b = (*back)[i];
        SCOPED_TRACE(a.commonName);
        EXPECT_EQ(b.position, a.position);
        EXPECT_EQ(b.distanceKnown, a.distanceKnown);
        for (auto field :
             {&ExoplanetRecord::mass_m_J, &ExoplanetRecord::radius_r_J, &ExoplanetRecord::orbitalPeriod_d,
              &ExoplanetRecord::semiMajorAxis_au, &ExoplanetRecord::eccentricity,
              &ExoplanetRecord::inclination_deg, &ExoplanetRecord::periastronTime_JD,
              &ExoplanetRecord::msini_m_J, &ExoplanetRecord::temperature})
            EXPECT_TRUE(same(b.*field, a.*field)) << b.*field << " for " << a.*field;
        for (auto field : {&ExoplanetRecord::detectionMethod, &ExoplanetRecord::commonName,
                           &ExoplanetRecord::discoveryDate, &ExoplanetRecord::exoplanetEncyclopediaLink,
                           &ExoplanetRecord::exoplanetDataExplorerLink})
            EXPECT_EQ(b.*field, a.*field);
        EXPECT_EQ(b.properName, a.properName);
    }
}

namespace {

std::string keplerRecordWith(const std::string& id, const std::string& orbitFields,
                             const std::string& name = "") {
    // A comet record whose periapsis distance, eccentricity and inclination come from orbitFields;
    // name replaces the common name but leaves uniqueId as id.
    return R"({"names": {"common": {"default": ")" + (name.empty() ? id : name) + R"("}, "uniqueId": ")" +
           id +
           R"("}, "data": {}, "wikilinks": {}, "keywords": ["comet"],
        "brightness": {"model": "comet", "M1": 5.5, "k1": 8.0},
        "orbit": {"className": "OrbitKepler", "periapsisEpoch": 2446470.95, "k": 0.0002959122082855911, )" +
           orbitFields + "}}";
}

// Orbit fields within every bound, used to test the name bound on its own.
const char* kGoodOrbit = R"("periapsisDistance": 0.5871, "eccentricity": 0.9671, "inclination": 162.26)";

struct MovingFeed {
    const char* kind;
    const char* fileName;
    MovingObjectKind list;
    std::function<std::unique_ptr<CacheDownloader>()> make;
};

// The three JSON feeds that share the moving-object checks, each with its stored file name, its
// list and a factory, so one test body covers all three.
const MovingFeed kMovingFeeds[] = {
    {"comet", "comets.json", MovingObjectKind::comets, [] { return std::make_unique<CometDownloader>(); }},
    {"moon", "moons.json", MovingObjectKind::moons, [] { return std::make_unique<MoonDownloader>(); }},
    {"asteroid", "asteroidOrbits.json", MovingObjectKind::asteroids,
     [] { return std::make_unique<AsteroidDownloader>(); }},
};

} // namespace

// Comets, moons and asteroids with impossible elements, or names past 256 characters, are left out (JSON
// has no non-finite numbers: a file with one is no JSON and is refused whole); an answer left with fewer than
// half the list in use is refused and the stored copy stays.
TEST(MovingObjectFeeds, RecordsWithImpossibleValuesNeverReplaceAGoodCopy) {
    const std::string impossible[] = {
        keplerRecordWith("e", R"("periapsisDistance": 0.5, "eccentricity": -0.5, "inclination": 10)"),
        keplerRecordWith("q", R"("periapsisDistance": 0, "eccentricity": 0.5, "inclination": 10)"),
        keplerRecordWith("i", R"("periapsisDistance": 0.5, "eccentricity": 0.5, "inclination": 180.5)"),
        keplerRecordWith("-q", R"("periapsisDistance": -0.3, "eccentricity": 0.5, "inclination": 10)"),
        keplerRecordWith("long", kGoodOrbit, std::string(257, 'x')),
    };
    // Five records are in use. The answer has 2 good records and 5 impossible ones, leaving 2
    // usable against 5, which is fewer than half, so it is refused.
    for (const MovingFeed& feed : kMovingFeeds) {
        SCOPED_TRACE(feed.kind);
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        const std::string good = file(3, "objects",
                                      {keplerRecord("g1"), keplerRecord("g2"), keplerRecord("g3"),
                                       keplerRecord("g4"), keplerRecord("g5")});
        world.writeDocumentsFile(feed.fileName, good, 600);
        std::string answer = file(3, "objects",
                                  {keplerRecord("n1"), keplerRecord("n2"), impossible[0], impossible[1],
                                   impossible[2], impossible[3], impossible[4]});
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
        });
        auto downloader = feed.make();
        ASSERT_EQ(downloader->countInUse(), 5u);
        test::CapturedLog log;
        EXPECT_EQ(updateOnce(*downloader), false);
        EXPECT_EQ(test::readTextFile(downloader->documentsPath()), good);
        EXPECT_EQ(ids(model().list(feed.list)), (std::vector<std::string>{"g1", "g2", "g3", "g4", "g5"}));
        EXPECT_NE(log.text().find("Left out 5 of 7 moving-object records with impossible values; the first, "
                                  "\"e\": eccentricity -0.5 is below 0"),
                  std::string::npos)
            << log.text();
        EXPECT_NE(log.text().find("The " + std::string(feed.kind) +
                                  " answer holds 2 usable records against 5 in use: refused"),
                  std::string::npos)
            << log.text();

        // Three good records of five are enough: the impossible ones are left out of the new list.
        answer = file(
            3, "objects",
            {keplerRecord("n1"), keplerRecord("n2"), keplerRecord("n3"), impossible[0],
             keplerRecordWith("edge", R"("periapsisDistance": 1e-6, "eccentricity": 0, "inclination": 180)",
                              std::string(256, 'y'))});
        EXPECT_EQ(updateOnce(*downloader), true);
        EXPECT_EQ(ids(model().list(feed.list)), (std::vector<std::string>{"n1", "n2", "n3", "edge"}));
        // The stored copy holds what was taken, never the impossible record.
        EXPECT_EQ(
            sameFile(test::readTextFile(downloader->documentsPath())),
            sameFile(file(3, "objects",
                          {keplerRecord("n1"), keplerRecord("n2"), keplerRecord("n3"),
                           keplerRecordWith(
                               "edge", R"("periapsisDistance": 1e-6, "eccentricity": 0, "inclination": 180)",
                               std::string(256, 'y'))})));
    }
}

TEST(SatelliteDownloader, MoreSatellitesThanTheLargestCatalogueAreRefused) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    const double now = julianDateNow();
    const std::string good = file(3, "satellites", {satelliteRecord("1998-067A", now - 3)});
    world.writeDocumentsFile("satellites.json", good, 600);
    auto many = [&](std::size_t count) {
        // Each its own satellite: a list holds one record per identifier.
        std::vector<std::string> records;
        records.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            records.push_back(satelliteRecord("S" + std::to_string(i), now - 1));
        return file(3, "satellites", records);
    };
    // kMaxSatellites + 1 sets are refused with the count in the message; exactly kMaxSatellites
    // are taken.
    std::string answer = many(SatelliteDownloader::kMaxSatellites + 1);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, test::gzipText(answer), {{"Content-Type", "application/gzip"}});
    });
    SatelliteDownloader satellites;
    test::CapturedLog log;
    EXPECT_EQ(updateOnce(satellites), false);
    EXPECT_EQ(test::readTextFile(satellites.documentsPath()), good);
    EXPECT_EQ(model().list(MovingObjectKind::satellites).size(), 1u);
    EXPECT_NE(log.text().find("The satellite list holds 30001 satellites, more than 30000: refused"),
              std::string::npos)
        << log.text();
    answer = many(SatelliteDownloader::kMaxSatellites);
    EXPECT_EQ(updateOnce(satellites), true);
    EXPECT_EQ(model().list(MovingObjectKind::satellites).size(), SatelliteDownloader::kMaxSatellites);
}

namespace {

// Throws from every decoding: std::bad_alloc, or something that is no std::exception at all.
struct ThrowingModel : RecordFeedModel {
    // Every decoding throws: std::bad_alloc when standard, otherwise an int, which derives from no
    // std::exception.
    bool standard = true;
    FeedObjectList movingObjectsFromData(const std::string&) override {
        if (standard) throw std::bad_alloc();
        throw 42;
    }
};

} // namespace

TEST(CacheDownloader, WhateverADecodingThrowsIsLoggedAndNothingChanges) {
    for (bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "std::bad_alloc" : "an int");
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        const std::string good = file(3, "objects", {keplerRecord("c1P")});
        world.writeDocumentsFile("comets.json", good, 600);
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, file(3, "objects", {keplerRecord("c2P")}),
                                            {{"Content-Type", "application/json"}});
        });
        auto throwing = std::make_shared<ThrowingModel>();
        throwing->standard = standard;
        FeedObjectModel::setShared(throwing);
        test::CapturedLog log;
        // At creation (the stored copy) and on the feeds' queue (the answer).
        CometDownloader comets;
        EXPECT_EQ(updateOnce(comets), false);
        EXPECT_EQ(test::readTextFile(comets.documentsPath()), good);
        EXPECT_TRUE(throwing->list(MovingObjectKind::comets).empty());
        EXPECT_NE(log.text().find("was refused: not used"), std::string::npos) << log.text();
        // A std::exception is logged with its what() text; anything else gets the general line
        // naming the source address.
        EXPECT_NE(
            log.text().find(standard ? "std::bad_alloc" : "  error processing data from http://127.0.0.1:"),
            std::string::npos)
            << log.text();
        FeedObjectModel::setShared(nullptr);
    }
}

namespace {

// Keeps an eye on the objects and planets it makes, and holds their making until the test lets it go on.
struct WatchingModel : RecordFeedModel {
    // made holds weak pointers to every object and planet list made, so the test can see they are
    // released without holding them itself.
    std::mutex lock;
    std::condition_variable changed;
    int entered = 0;
    bool released = false;
    std::vector<std::weak_ptr<void>> made;

    // Blocks each making until release(), after counting its arrival; enteredCount lets the test
    // see that a making has begun.
    void waitForRelease() {
        std::unique_lock guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [this] { return released; });
    }
    FeedObjectList movingObjectsFromData(const std::string& bytes) override {
        waitForRelease();
        auto objects = RecordFeedModel::movingObjectsFromData(bytes);
        std::lock_guard guard(lock);
        made.insert(made.end(), objects.begin(), objects.end());
        return objects;
    }
    std::shared_ptr<FeedExoplanets> exoplanetsFromRecords(std::vector<ExoplanetRecord> records) override {
        waitForRelease();
        auto planets = RecordFeedModel::exoplanetsFromRecords(std::move(records));
        std::lock_guard guard(lock);
        made.push_back(planets);
        return planets;
    }
    int enteredCount() {
        std::lock_guard guard(lock);
        return entered;
    }
    void release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    // True only when exactly count things were made and none is still owned anywhere.
    bool allMadeAndGone(std::size_t count) {
        std::lock_guard guard(lock);
        if (made.size() != count) return false;
        for (const auto& m : made)
            if (!m.expired()) return false;
        return true;
    }
};

} // namespace

// What the feeds' queue made of an answer travels with it: when its downloader is gone before the main
// queue takes it, nothing of it is kept anywhere.
TEST(CacheDownloader, APreparedAnswerNobodyTakesIsNotKept) {
    struct Case {
        const char* what;
        std::string answer;
        std::function<std::unique_ptr<CacheDownloader>()> make;
        std::size_t made;
    };
    const Case cases[] = {
        {"comets", file(3, "objects", {keplerRecord("c1P"), keplerRecord("c2P")}),
         [] { return std::make_unique<CometDownloader>(); }, 2},
        {"exoplanets", exoplanetDatabase({planetRow("b")}),
         [] { return std::make_unique<ExoplanetDownloader>(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FeedWorld world;
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, c.answer, {{"Content-Type", "application/octet-stream"}});
        });
        auto watching = std::make_shared<WatchingModel>();
        FeedObjectModel::setShared(watching);
        auto downloader = c.make();
        // No stored or built-in copy exists, so the first making to enter is the answer's own.
        downloader->update();
        // The answer is being made on the feeds' queue; its downloader goes before it is done.
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return watching->enteredCount() == 1; }));
        // The downloader goes while the answer is still being made, so its result can no longer be
        // handed to it.
        downloader.reset();
        watching->release();
        EXPECT_TRUE(test::pumpMainQueueUntil([&] { return watching->allMadeAndGone(c.made); }));
        FeedObjectModel::setShared(nullptr);
    }
}

namespace {

// keplerRecord(id) with its orbit's fields set as given (JSON values), or its common name replaced.
std::string keplerRecordSetting(const std::string& id,
                                const std::vector<std::pair<std::string, Value>>& orbit,
                                const std::optional<std::string>& uniqueId = std::nullopt) {
    // Parses keplerRecord(id), overwrites the given orbit fields and, if given, the names'
    // uniqueId, then writes JSON again.
    Value record = *parseJson(keplerRecord(id));
    ValueDict& root = *record.dict();
    for (const auto& [key, value] : orbit)
        (*root["orbit"].dict())[key] = value;
    if (uniqueId) (*root["names"].dict())["uniqueId"] = *uniqueId;
    return toJson(record);
}

// Finds a record in the stored copy by its names.uniqueId, or returns nothing if the copy has no
// such record.
std::optional<Value> storedRecord(const std::filesystem::path& path, const std::string& id) {
    auto [version, records] = sameFile(test::readTextFile(path));
    for (const Value& r : records.value_or(ValueList{}))
        if (r.find("names")->find("uniqueId")->asString() == id) return r;
    return std::nullopt;
}

} // namespace

// Elements the orbit cannot use are refused wherever a feed carries them: an answer of nothing else changes
// neither the list nor the stored copy.
TEST(MovingObjectFeeds, ElementsOutsideTheSharedBoundsChangeNothingStored) {
    struct Case {
        const char* key;
        Value value;
        const char* fault;
    };
    // Each value lies just past a shared bound, and the fault text shows it: k below 1e-20,
    // periapsisDistance outside 1e-06 to 10000, eccentricity above 100, periapsisEpoch outside
    // 625673.5 to 2816787.5.
    const Case cases[] = {
        {"k", 0.0, "k 0 is below 1e-20"},
        {"k", -2.9e-4, "k -0.00029 is below 1e-20"},
        {"periapsisDistance", 5e-324, "periapsisDistance 5e-324 is below 1e-06"},
        {"eccentricity", 1e308, "eccentricity 1e+308 is above 100"},
        {"periapsisDistance", 1e308, "periapsisDistance 1e+308 is above 10000"},
        {"periapsisEpoch", 1e308, "periapsisEpoch 1e+308 is above 2816787.5"},
        {"periapsisEpoch", 625673.0, "periapsisEpoch 625673 is below 625673.5"},
    };
    const MovingFeed feeds[] = {kMovingFeeds[0], kMovingFeeds[2]}; // comets and asteroids
    for (const MovingFeed& feed : feeds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(feed.kind) + " " + c.fault);
            test::FeedWorld world;
            world.setLastVersionRunCurrent(true);
            const std::string good = file(3, "objects", {keplerRecord("g1"), keplerRecord("g2")});
            world.writeDocumentsFile(feed.fileName, good, 600);
            // Both answer records carry the fault, so none is usable and the update must change
            // nothing.
            const std::string answer = file(3, "objects",
                                            {keplerRecordSetting("g1", {{c.key, c.value}}),
                                             keplerRecordSetting("g2", {{c.key, c.value}})});
            world.server.setHandler([&](const auto&) {
                return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
            });
            auto downloader = feed.make();
            test::CapturedLog log;
            EXPECT_EQ(updateOnce(*downloader), false);
            EXPECT_EQ(test::readTextFile(downloader->documentsPath()), good);
            EXPECT_EQ(ids(model().list(feed.list)), (std::vector<std::string>{"g1", "g2"}));
            EXPECT_NE(log.text().find("Left out 2 of 2 moving-object records with impossible values; the "
                                      "first, \"g1\": " +
                                      std::string(c.fault)),
                      std::string::npos)
                << log.text();
        }
    }
}

// A record that fails keeps the version the stored copy holds; one whose identifier cannot be read keeps
// every stored body the answer does not bring, in its place.
TEST(MovingObjectFeeds, AFailingRecordKeepsItsStoredVersion) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.writeDocumentsFile(
        "comets.json",
        file(3, "objects", {keplerRecord("a"), keplerRecord("b"), keplerRecord("c"), keplerRecord("d")}),
        600);
    const Value newer(150.0);
    // a and c change their inclination; b's eccentricity fails, so b keeps its stored body; d is
    // not in the answer and goes; new is added.
    std::string answer =
        file(3, "objects",
             {keplerRecordSetting("a", {{"inclination", newer}}),
              keplerRecordSetting("b", {{"eccentricity", Value(1e308)}}),
              keplerRecordSetting("c", {{"inclination", newer}}), keplerRecordSetting("new", {})});
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/json"}});
    });
    CometDownloader comets;
    EXPECT_EQ(updateOnce(comets), true);
    // "d" is gone from the answer and from the list; "b" stays as it was.
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), (std::vector<std::string>{"a", "b", "c", "new"}));
    EXPECT_EQ(storedRecord(comets.documentsPath(), "b"), *parseJson(keplerRecord("b")));
    EXPECT_EQ(storedRecord(comets.documentsPath(), "a")->find("orbit")->find("inclination")->asNumber(),
              150.0);
    EXPECT_FALSE(storedRecord(comets.documentsPath(), "d"));

    // An identifier too long to match: the stored bodies missing from the answer ("b") stay in its place.
    answer = file(3, "objects",
                  {keplerRecordSetting("a", {}),
                   keplerRecordSetting("x", {{"k", Value(0.0)}}, std::string(300, 'x')),
                   keplerRecordSetting("c", {})});
    EXPECT_EQ(updateOnce(comets), true);
    EXPECT_EQ(ids(model().list(MovingObjectKind::comets)), (std::vector<std::string>{"a", "b", "new", "c"}));
    auto [version, stored] = sameFile(test::readTextFile(comets.documentsPath()));
    ASSERT_TRUE(stored);
    // Whatever was kept or taken, no record in the stored copy fails the moving-object checks.
    for (const Value& record : *stored)
        EXPECT_FALSE(movingObjectRecordFault(record)) << toJson(record);
}

// A stored copy larger than the moon feed takes is refused by its size: it is never parsed (parsing would
// report its impossible record), and the built-in copy serves.
TEST(MoonDownloader, AStoredCopyPastTheMoonBoundIsNotParsed) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.setServerAddress("");
    std::string bloated =
        file(3, "objects", {keplerRecord("m9"), keplerRecordSetting("bad", {{"k", Value(-1.0)}})});
    // Padding of MoonDownloader::kMaxFileBytes spaces puts the file past the moon bound. The file
    // also holds a record with k -1, and the absence of "Left out" in the log shows it was never
    // parsed.
    bloated.insert(bloated.size() - 1, std::string(MoonDownloader::kMaxFileBytes, ' '));
    world.writeDocumentsFile("moons.json", bloated, 600);
    world.addResource("moons.json", file(3, "objects", {keplerRecord("m1")}));
    test::CapturedLog log;
    MoonDownloader moons;
    EXPECT_EQ(ids(model().list(MovingObjectKind::moons)), std::vector<std::string>{"m1"});
    EXPECT_NE(log.text().find("holds more than 4 MiB: not read"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Left out"), std::string::npos) << log.text();
}

// A stored exoplanet copy that already holds a name twice (as one written before repeats were left out
// could) is read with the first row of it only.
TEST(ExoplanetDownloader, AStoredCopyKeepsTheFirstPlanetOfAName) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.setServerAddress("");
    world.writeDocumentsFile(
        "exoplanets.db",
        exoplanetDatabase({planetWithOrbit("same b", "4.2", "0.05", "0.1", "88"), planetRow("c"),
                           planetWithOrbit("same b", "5.0", "0.06", "0.2", "80")}),
        600);
    test::CapturedLog log;
    ExoplanetDownloader exoplanets;
    EXPECT_EQ(planetNames(), (std::vector<std::string>{"same b", "c"}));
    ASSERT_FALSE(model().exoplanets().empty());
    EXPECT_DOUBLE_EQ(model().exoplanets().front().orbitalPeriod_d, 4.2);
    EXPECT_NE(log.text().find("Left out 1 of 3 exoplanet records whose name an earlier row has; the first, "
                              "\"same b\": a repeat"),
              std::string::npos)
        << log.text();
}

// "Kept the stored version of ..." is said of an answer that is taken, never of one refused after all:
// every record failing, or too few left against the list in use.
TEST(MovingObjectFeeds, StoredVersionsAreReportedKeptOnlyForAnAnswerTaken) {
    const std::vector<std::string> inUse{"a", "b", "c", "d", "e", "f"};
    std::vector<std::string> stored;
    for (const std::string& id : inUse)
        stored.push_back(keplerRecord(id));
    std::vector<std::string> allFailing;
    for (const std::string& id : inUse)
        allFailing.push_back(keplerRecordSetting(id, {{"eccentricity", Value(1e308)}}));
    struct Case {
        const char* what;
        std::string answer;
        bool taken;
    };
    // Every record failing leaves nothing usable. One failing plus one new leaves 1 usable against
    // 6 and is refused. One failing with b, c and d gives 3 usable against 6, half, so it is
    // taken, and only then is the kept version reported.
    const Case cases[] = {
        {"every record failing", file(3, "objects", allFailing), false},
        {"too few left", file(3, "objects", {allFailing[0], keplerRecord("n1")}), false},
        {"one failing",
         file(3, "objects", {allFailing[0], keplerRecord("b"), keplerRecord("c"), keplerRecord("d")}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        world.writeDocumentsFile("comets.json", file(3, "objects", stored), 600);
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, c.answer, {{"Content-Type", "application/json"}});
        });
        CometDownloader comets;
        test::CapturedLog log;
        EXPECT_EQ(updateOnce(comets), c.taken);
        EXPECT_EQ(log.text().find("Kept the stored version") != std::string::npos, c.taken) << log.text();
    }

    // The exoplanets likewise: one planet of six kept, and too few left.
    std::vector<std::string> planets;
    for (const std::string& name : inUse)
        planets.push_back(planetRow(name));
    // Planet a fails with a negative period and new passes, so 1 usable against 6: refused, and no
    // kept version is reported.
    const std::string answer =
        exoplanetDatabase({planetWithOrbit("a", "-1", "0.05", "0.1", "88"), planetRow("new")});
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.writeDocumentsFile("exoplanets.db", exoplanetDatabase(planets), 600);
    world.server.setHandler([&](const auto&) {
        return LoopbackServer::response(200, answer, {{"Content-Type", "application/octet-stream"}});
    });
    ExoplanetDownloader exoplanets;
    test::CapturedLog log;
    EXPECT_EQ(updateOnce(exoplanets), false);
    EXPECT_NE(log.text().find("refused"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Kept the stored version"), std::string::npos) << log.text();
}

// Records left out alike make one line: how many, the first few with their faults, and how many more. A value
// one step under a bound reads as such, never as the bound.
TEST(FeedRecordChecks, LeftOutRecordsAreSummarisedInOneLine) {
    test::CapturedLog log;
    // Five faults with a total of 9 checked: the line gives the count, the first three with their
    // faults, and "and 2 more".
    LeftOutRecords leftOut("comet");
    for (int i = 1; i <= 5; ++i)
        leftOut.add("c" + std::to_string(i), "fault " + std::to_string(i));
    leftOut.log(9);
    EXPECT_EQ(
        log.text().substr(log.text().find("Left out")),
        "Left out 5 of 9 comet records with impossible values; the first, \"c1\": fault 1; \"c2\": fault 2; "
        "\"c3\": fault 3; and 2 more\n");

    // The value one step below the lower bound is printed with all its digits, so it never reads
    // as equal to the bound it failed.
    EXPECT_EQ(numberFault("periapsisDistance", FeedQuantity::periapsisDistance,
                          std::nextafter(kMinFeedPeriapsisDistance, 0.0)),
              "periapsisDistance 9.999999999999997e-07 is below 1e-06");
    EXPECT_EQ(numberFault("periapsisDistance", FeedQuantity::periapsisDistance,
                          std::nextafter(kMaxFeedPeriapsisDistance, INFINITY)),
              "periapsisDistance 10000.000000000002 is above 10000");
}
