/*
 * Tests CacheDownloader through small subclasses whose processData accepts only bytes that begin
 * with "GOOD". The tests cover which copy is loaded at creation, when the first and later
 * downloads run against the refresh interval, and which requests carry a real If-Modified-Since.
 * They also cover which answers replace the stored copy and its modification time, how write and
 * network failures reach the callback, and that nothing is stored past maxFileBytes. Each test
 * builds a FeedWorld whose loopback server returns a canned reply, then pumps the main queue until
 * the callback or the expected state shows up. The manual main queue's advance() moves time past
 * the timer without waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FeedTestSupport.h"
#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/HttpGet.h"
#include "foundation/Bundle.h"
#include "foundation/Time.h"
#include "platform/DispatchQueue.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

// Accepts files that start with "GOOD"; keeps the last accepted one as its model.
class TestDownloader : public CacheDownloader {
public:
    TestDownloader(const std::string& url, double seconds) : CacheDownloader("feed.json", url, seconds) {
        start();
    }
    // Every offered byte string is kept in seen, refused ones included, so a test can check what
    // the last answer handed over. rfind("GOOD", 0) returns 0 only for a prefix match; on false,
    // current keeps its value, which models "the old copy stays".
    bool processData(const std::string& bytes) override {
        seen.push_back(bytes);
        if (bytes.rfind("GOOD", 0) != 0) return false;
        current = bytes;
        return true;
    }
    std::vector<std::string> seen;
    std::string current;
};

// called tells "no callback yet" apart from a callback that carried no error and no change; the
// other two fields are defaults until the callback fires.
struct Outcome {
    bool called = false;
    std::optional<HttpError> error;
    bool changed = false;
};

// start is given the callback and must launch the update with it. The callback writes into the
// local outcome by reference, so this function must not return before it fires; it pumps the main
// queue until called is set. On a timeout the EXPECT fails and the default Outcome is returned.
Outcome updateAndWait(CacheDownloader& d, std::function<void(CacheDownloader::UpdateCallback)> start) {
    Outcome outcome;
    start([&](std::optional<HttpError> error, bool changed) {
        outcome.called = true;
        outcome.error = std::move(error);
        outcome.changed = changed;
    });
    EXPECT_TRUE(test::pumpMainQueueUntil([&] { return outcome.called; }));
    (void)d;
    return outcome;
}

// The same instant as kLastModifiedText, moved from Unix seconds to the reference-date scale by
// subtracting kUnixSecondsAtReferenceDate, so it compares directly with
// now().secondsSinceReferenceDate.
const Date kLastModified{1709622489.0 - kUnixSecondsAtReferenceDate}; // Tue, 05 Mar 2024 07:08:09 GMT
const char* kLastModifiedText = "Tue, 05 Mar 2024 07:08:09 GMT";

// The file's modification time on the reference-date scale: the current time minus the file's age.
// now() and the filesystem clock are read separately, which is why callers compare with a 1e-3
// tolerance.
double modificationSeconds(const std::filesystem::path& path) {
    return now().secondsSinceReferenceDate - test::fileAgeSeconds(path);
}

} // namespace

// FeedWorld clears the defaults, so the last run is not marked as this version. The documents copy
// therefore does not count: it is removed, the built-in copy is loaded, and a download starts at
// once. Only after the answer is accepted is the timer set, and the file takes the server's
// Last-Modified as its modification time.
TEST(CacheDownloader, FirstLaunchDiscardsTheDocumentsCopyAndDownloadsAtOnce) {
    test::FeedWorld world;
    world.addResource("feed.json", "GOOD built-in");
    world.writeDocumentsFile("feed.json", "GOOD stale download");
    world.server.setHandler([](const auto&) {
        return LoopbackServer::response(200, "GOOD fresh", {{"Last-Modified", kLastModifiedText}});
    });

    TestDownloader d(world.server.url("/data/feed.json"), 86400);
    EXPECT_EQ(d.current, "GOOD built-in");
    // kNoAge because the copy in use is the built-in one and no documents file exists to give an
    // age.
    EXPECT_EQ(d.dataAge(), CacheDownloader::kNoAge);
    EXPECT_FALSE(std::filesystem::exists(d.documentsPath()));
    EXPECT_FALSE(d.timer());

    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return d.current == "GOOD fresh"; }));
    EXPECT_TRUE(d.timer());
    EXPECT_EQ(test::readTextFile(d.documentsPath()), "GOOD fresh");
    EXPECT_NEAR(modificationSeconds(d.documentsPath()), kLastModified.secondsSinceReferenceDate, 1e-3);
    EXPECT_EQ(world.server.requests().at(0).path, "/data/feed.json");
}

// Each case sets whether the last run was this version, whether a documents copy exists and
// whether a built-in one does. The documents copy wins only when the run is current; otherwise the
// built-in copy is used; with neither, nothing is loaded. For example, {true, false, true} has no
// documents file, so the answer is "built-in".
TEST(CacheDownloader, TheCopyLoadedAtCreationIsTheOneCreationReads) {
    struct Case {
        bool current, documents, builtIn;
        const char* expected; // "documents", "built-in" or "none"
    };
    for (const Case& c : {Case{true, true, true, "documents"}, Case{false, true, true, "built-in"},
                          Case{true, false, true, "built-in"}, Case{false, false, false, "none"},
                          Case{true, true, false, "documents"}}) {
        test::FeedWorld world;
        world.setLastVersionRunCurrent(c.current);
        if (c.builtIn) world.addResource("feed.json", "GOOD built-in");
        if (c.documents) world.writeDocumentsFile("feed.json", "GOOD cached");
        // A static decision, taken before any downloader exists; the loop body then checks that a
        // real downloader agrees with it.
        const auto path = CacheDownloader::copyLoadedAtCreation("feed.json");
        // The file contents show which copy the returned path names, since both copies start with
        // "GOOD".
        const std::string which = !path                                        ? "none"
                                  : test::readTextFile(*path) == "GOOD cached" ? "documents"
                                                                               : "built-in";
        EXPECT_EQ(which, c.expected) << c.current << c.documents << c.builtIn;
        // The empty URL means no server, so nothing is downloaded. What the downloader loads at
        // creation must be exactly the bytes of the path that copyLoadedAtCreation chose.
        if (path && c.builtIn) {
            TestDownloader d("", 86400);
            EXPECT_EQ(d.current, test::readTextFile(*path));
        }
    }
}

// A current documents copy that is 3600 s old, with an 86400 s interval, is due in 86400 - 3600 =
// 82800 s. Advancing to 82798 s sends nothing; 4 s more, to 82802, crosses the due time and the
// download runs. After that the timer repeats every full interval.
TEST(CacheDownloader, CurrentCopyWaitsForTheRestOfTheInterval) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.writeDocumentsFile("feed.json", "GOOD cached", 3600);
    world.server.setHandler([](const auto&) { return LoopbackServer::response(200, "GOOD fresh"); });

    TestDownloader d(world.server.url("/feed"), 86400);
    EXPECT_EQ(d.current, "GOOD cached");
    // dataAge is the documents file's age in seconds. The upper bound of 3601 allows for the
    // second that may pass while the test runs.
    EXPECT_GE(d.dataAge(), 3600);
    EXPECT_LE(d.dataAge(), 3601);

    auto* main = manualMainQueue();
    main->advance(82800 - 2);
    EXPECT_TRUE(world.server.requests().empty());
    main->advance(4);
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return d.current == "GOOD fresh"; }));
    // Then every interval.
    main->advance(86400 + 1);
    EXPECT_TRUE(test::pumpMainQueueUntil([&] { return world.server.requests().size() == 2; }));
}

// The copy is two days old, more than one interval, so the download starts at creation without any
// time being advanced. The 304 answer leaves the cached copy in use.
TEST(CacheDownloader, AgeCountsFromTheServersLastChange) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.writeDocumentsFile("feed.json", "GOOD cached", 2 * 86400); // Last-Modified two days back
    world.server.setHandler([](const auto&) { return LoopbackServer::response(304, ""); });
    TestDownloader d(world.server.url("/feed"), 86400);
    EXPECT_EQ(d.current, "GOOD cached");
    EXPECT_TRUE(test::pumpMainQueueUntil([&] { return world.server.requests().size() == 1; }));
}

// Only updateWithForce(false) sends the documents file's date as If-Modified-Since. Without a file
// it sends kDistantPast. Forced updates, updateWithCallback and update() all send kDistantPast, so
// the server always answers in full.
TEST(CacheDownloader, OnlyTheForcelessUpdateIsConditional) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.server.setHandler([](const auto&) { return LoopbackServer::response(304, ""); });
    TestDownloader d(world.server.url("/feed"), 86400);
    auto sinceOfLastRequest = [&] { return *world.server.requests().back().header("If-Modified-Since"); };
    std::string distantPast = formatHttpHeaderDate(kDistantPast);

    updateAndWait(d, [&](auto cb) { d.updateWithForce(false, cb); }); // no cache file yet
    EXPECT_EQ(sinceOfLastRequest(), distantPast);

    world.writeDocumentsFile("feed.json", "GOOD cached", 3600);
    // Read before the request, because the header must be exactly this date in HTTP header format.
    Date fileDate = d.dateOfDocumentsFile();
    updateAndWait(d, [&](auto cb) { d.updateWithForce(false, cb); });
    EXPECT_EQ(sinceOfLastRequest(), formatHttpHeaderDate(fileDate));
    updateAndWait(d, [&](auto cb) { d.updateWithForce(true, cb); });
    EXPECT_EQ(sinceOfLastRequest(), distantPast);
    updateAndWait(d, [&](auto cb) { d.updateWithCallback(cb); });
    EXPECT_EQ(sinceOfLastRequest(), distantPast);
    std::size_t before = world.server.requests().size();
    d.update();
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return world.server.requests().size() == before + 1; }));
    EXPECT_EQ(sinceOfLastRequest(), distantPast);
}

// Each case gives a reply and what the update must report. Gzip is unpacked only when Content-Type
// is application/gzip or application/x-gzip; under octet-stream the packed bytes reach processData
// as they are and fail the prefix test. 304, 404, 500, an empty 200 and a truncated gzip never
// reach processData and report no error. Only a non-HTTP reply and a time-out report one.
TEST(CacheDownloader, OnlyAnAcceptedAnswerReplacesTheGoodCopy) {
    std::string good = "GOOD replacement";
    std::string packed = test::gzipText(good);
    std::string garbage("\x00\xff\x13junk\x01", 9);
    struct Case {
        const char* what;
        LoopbackServer::Reply reply;
        bool changed;
        bool error;
        std::string processed; // what processData last saw ("" for nothing)
    } cases[] = {
        {"200", LoopbackServer::response(200, good, {{"Last-Modified", kLastModifiedText}}), true, false,
         good},
        {"200 gzip", LoopbackServer::response(200, packed, {{"Content-Type", "application/gzip"}}), true,
         false, good},
        {"200 x-gzip", LoopbackServer::response(200, packed, {{"Content-Type", "application/x-gzip"}}), true,
         false, good},
        {"gzip of another type",
         LoopbackServer::response(200, packed, {{"Content-Type", "application/octet-stream"}}), false, false,
         packed},
        {"304", LoopbackServer::response(304, ""), false, false, ""},
        {"404", LoopbackServer::response(404, "GOOD but an error page"), false, false, ""},
        {"500", LoopbackServer::response(500, "GOOD but an error page"), false, false, ""},
        {"200 empty", LoopbackServer::response(200, ""), false, false, ""},
        {"truncated gzip",
         LoopbackServer::response(200, packed.substr(0, packed.size() - 6),
                                  {{"Content-Type", "application/gzip"}}),
         false, false, ""},
        {"garbage body", LoopbackServer::response(200, garbage), false, false, garbage},
        {"not HTTP", LoopbackServer::Reply{"SSH-2.0-OpenSSH\r\n\r\n", 0, "", 0}, false, true, ""},
        {"time-out", LoopbackServer::Reply{LoopbackServer::response(200, good).raw, 5, "", 0}, false, true,
         ""},
    };
    // Lowered so the time-out case fails within half a second instead of the usual timeout; the
    // saved value is put back after the loop.
    double savedTimeout = httpGetTimeout();
    setHttpGetTimeout(0.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        // A 600-second-old current copy is younger than the interval, so creation loads it and
        // starts no download; the only request is the one made below.
        world.writeDocumentsFile("feed.json", "GOOD previous", 600);
        world.server.setHandler([&](const auto&) { return c.reply; });
        TestDownloader d(world.server.url("/feed"), 86400);
        ASSERT_EQ(d.current, "GOOD previous");
        // Clears the creation-time load from seen, so that seen.back() below is what the update
        // itself handed over.
        d.seen.clear();
        // The modification time from before the update; the unchanged cases must match it to
        // within 1e-3 s, which proves the file was not rewritten.
        double previousModification = modificationSeconds(d.documentsPath());

        Outcome o = updateAndWait(d, [&](auto cb) { d.updateWithForce(false, cb); });
        EXPECT_EQ(o.changed, c.changed);
        EXPECT_EQ(o.error.has_value(), c.error);
        EXPECT_EQ(d.seen.empty() ? "" : d.seen.back(), c.processed);
        if (c.changed) {
            EXPECT_EQ(d.current, good);
            // The file holds the unpacked bytes even for the gzip cases, so a later start reads
            // plain text.
            EXPECT_EQ(test::readTextFile(d.documentsPath()), good); // stored decompressed
        } else {
            EXPECT_EQ(d.current, "GOOD previous");
            EXPECT_EQ(test::readTextFile(d.documentsPath()), "GOOD previous");
            EXPECT_NEAR(modificationSeconds(d.documentsPath()), previousModification, 1e-3);
        }
    }
    setHttpGetTimeout(savedTimeout);
}

// No Last-Modified header, so the stored file keeps the time it was written at: its age is well
// under a minute.
TEST(CacheDownloader, WithoutLastModifiedTheFileKeepsItsWriteTime) {
    test::FeedWorld world;
    world.server.setHandler([](const auto&) { return LoopbackServer::response(200, "GOOD new"); });
    TestDownloader d(world.server.url("/feed"), 86400);
    Outcome o = updateAndWait(d, [&](auto cb) { d.updateWithCallback(cb); });
    EXPECT_TRUE(o.changed);
    EXPECT_LT(test::fileAgeSeconds(d.documentsPath()), 60);
}

// The rename that would put the file in place fails. The update then reports an error and no
// change, and the directory is left where it was.
TEST(CacheDownloader, AFailedWriteIsReportedAsAFailure) {
    test::FeedWorld world;
    world.setLastVersionRunCurrent(true);
    world.server.setHandler([](const auto&) { return LoopbackServer::response(200, "GOOD new"); });
    // A folder where the file should go: nothing can be renamed over it.
    std::filesystem::create_directories(pathForDocumentsFile("feed.json") / "blocker");
    TestDownloader d(world.server.url("/feed"), 86400);
    Outcome o = updateAndWait(d, [&](auto cb) { d.updateWithCallback(cb); });
    EXPECT_FALSE(o.changed);
    ASSERT_TRUE(o.error);
    EXPECT_TRUE(std::filesystem::is_directory(d.documentsPath()));
}

// With no server address, url() is empty, and none of the three update forms sends a request or
// calls its callback.
TEST(CacheDownloader, TheBuiltInCopyServesWithoutServerOrNetwork) {
    test::FeedWorld world;
    world.addResource("feed.json", "GOOD built-in");

    // No data server set: no address, no request, no callback.
    TestDownloader offline("", 86400);
    EXPECT_FALSE(offline.url());
    EXPECT_EQ(offline.current, "GOOD built-in");
    bool called = false;
    offline.update();
    offline.updateWithCallback([&](auto, bool) { called = true; });
    offline.updateWithForce(true, [&](auto, bool) { called = true; });
    // The predicate never holds, so this pumps for the full 0.2 s, giving any stray callback time
    // to show up.
    test::pumpMainQueueUntil([] { return false; }, 0.2);
    EXPECT_FALSE(called);
    EXPECT_TRUE(world.server.requests().empty());

    // A server that cannot be reached: the error is reported and the built-in copy stays.
    int closedPort;
    {
        // The server is destroyed at the end of this block, which leaves its port with nothing
        // listening on it.
        LoopbackServer gone;
        closedPort = gone.port();
    }
    TestDownloader unreachable("http://127.0.0.1:" + std::to_string(closedPort) + "/feed", 86400);
    Outcome o = updateAndWait(unreachable, [&](auto cb) { unreachable.updateWithCallback(cb); });
    EXPECT_TRUE(o.error);
    EXPECT_FALSE(o.changed);
    EXPECT_EQ(unreachable.current, "GOOD built-in");
    // A failed request writes no documents file, so the built-in copy is still the one a restart
    // would read.
    EXPECT_FALSE(std::filesystem::exists(unreachable.documentsPath()));
}

// Only http and https addresses with a non-empty host and no spaces are valid; an empty string,
// other schemes, a missing host and a host with a space are all refused.
TEST(CacheDownloader, FeedAddressesMustBeHttp) {
    for (const char* bad :
         {"", "ftp://host/x", "file:///etc/passwd", "http://", "https:///x", "http://a b/c"})
        EXPECT_FALSE(isValidFeedAddress(bad)) << bad;
    for (const char* good :
         {"https://data.example.org/data/comets/v3/comets.json", "http://127.0.0.1:8080/x"})
        EXPECT_TRUE(isValidFeedAddress(good)) << good;
}

// A Last-Modified in the future is clamped to the current time before it is set on the file.
// Otherwise the file date would make later conditional requests ask only for changes after that
// future instant.
TEST(CacheDownloader, AFutureLastModifiedIsTakenAsNow) {
    test::FeedWorld world;
    world.server.setHandler([](const auto&) {
        return LoopbackServer::response(200, "GOOD from the future",
                                        {{"Last-Modified", "Fri, 01 Jan 2100 00:00:00 GMT"}});
    });
    TestDownloader d(world.server.url("/feed"), 86400);
    auto outcome = updateAndWait(d, [&](auto cb) { d.updateWithCallback(cb); });
    ASSERT_TRUE(outcome.changed);
    EXPECT_NEAR(modificationSeconds(d.documentsPath()), now().secondsSinceReferenceDate, 5);
    // So the next conditional request asks for anything newer than now, not than 2100.
    EXPECT_LE(d.dateOfDocumentsFile(), now());
}

namespace {

// Accepts files that start with "GOOD" of at most 1 MiB (the bound of the answer and of the stored copy
// alike), and stores an answer written anew: `growth` bytes longer.
class RewritingDownloader : public CacheDownloader {
public:
    // The bound is 1 MiB for both the answer and the stored form. The stored form is the answer
    // plus growth spaces, so it is always longer than what processData accepted.
    RewritingDownloader(const std::string& url, std::size_t growth)
        : CacheDownloader("feed.json", url, 86400), growth_(growth) {
        start();
    }
    static constexpr std::size_t kBound = std::size_t(1) << 20;
    std::size_t maxFileBytes() const override { return kBound; }
    bool processData(const std::string& bytes) override {
        if (bytes.rfind("GOOD", 0) != 0) return false;
        current = bytes;
        return true;
    }
    struct Rewritten : PreparedData {
        std::string stored;
        const std::string* bytesToStore() const override { return &stored; }
    };
    DataPreparer dataPreparer() const override {
        // Captures growth by value rather than this, so the preparer holds no pointer into the
        // downloader. Each call returns a Rewritten object whose bytesToStore points at its own
        // stored string.
        return [growth = growth_](const std::string& bytes) {
            auto prepared = std::make_shared<Rewritten>();
            prepared->stored = bytes + std::string(growth, ' ');
            return prepared;
        };
    }
    std::string current;

private:
    std::size_t growth_;
};

} // namespace

// An answer within the feed's bound whose stored form would pass it is refused, the stored copy kept, so
// the next start never meets a copy it does not read; a stored form of exactly the bound is stored and
// read back at the next start.
TEST(CacheDownloader, NothingIsStoredThatTheNextStartWouldNotRead) {
    const std::size_t bound = RewritingDownloader::kBound;
    // The answer is "GOOD " plus (bound - 10240 - 5) x's, which is bound - 10240 bytes in all. A
    // growth of 10241 gives a stored form one byte past the bound; a growth of 10240 gives exactly
    // the bound.
    const std::string answer = "GOOD " + std::string(bound - 10 * 1024 - 5, 'x'); // 10 KiB under the bound
    for (std::size_t growth : {std::size_t(10 * 1024 + 1), std::size_t(10 * 1024)}) {
        const bool fits = answer.size() + growth <= bound;
        SCOPED_TRACE(fits ? "stored form at the bound" : "stored form past the bound");
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        world.writeDocumentsFile("feed.json", "GOOD previous", 600);
        world.server.setHandler([&](const auto&) { return LoopbackServer::response(200, answer); });
        // Held outside the block so the downloader is destroyed before the stored file is read
        // back and a fresh downloader reads it.
        std::optional<Outcome> o;
        {
            RewritingDownloader d(world.server.url("/feed"), growth);
            ASSERT_EQ(d.current, "GOOD previous");
            test::CapturedLog log;
            o = updateAndWait(d, [&](auto cb) { d.updateWithCallback(cb); });
            EXPECT_EQ(d.current, fits ? answer : "GOOD previous");
            // The refusal line is logged only for the case past the bound; the case at the bound
            // must log nothing of the kind.
            EXPECT_EQ(log.text().find("would be stored as more than 1 MiB, which no start reads: refused") !=
                          std::string::npos,
                      !fits)
                << log.text();
        }
        EXPECT_EQ(o->changed, fits);
        EXPECT_FALSE(o->error);
        const std::string stored = test::readTextFile(pathForDocumentsFile("feed.json"));
        // Either answer.size() + growth, which equals the bound, or the 13 bytes of "GOOD
        // previous", untouched.
        EXPECT_EQ(stored.size(), fits ? answer.size() + growth : std::string("GOOD previous").size());
        // The next start reads what was stored.
        RewritingDownloader next("", growth);
        EXPECT_EQ(next.current, stored);
    }
}
