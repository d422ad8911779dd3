// The end of the run stops a feed's answer wherever it is: nothing of it is taken or stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "FeedTestSupport.h"
#include "catalog/feeds/AsteroidsFile.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Interruption.h"
#include "foundation/Json.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

std::string cometRecord(const std::string& id) {
    return R"({"names": {"common": {"default": ")" + id + R"("}, "uniqueId": ")" + id +
           R"("}, "data": {}, "wikilinks": {}, "brightness": {"model": "comet", "M1": 5.5, "k1": 8.0},
        "orbit": {"className": "OrbitKepler", "periapsisEpoch": 2446470.95, "periapsisDistance": 0.5871,
                  "eccentricity": 0.9671, "inclination": 162.26, "argumentOfPerihelion": 111.33,
                  "longitudeOfAscendingNode": 58.42, "k": 0.0002959122082855911}})";
}

std::string cometFile(int first, int count) {
    std::string list;
    for (int i = first; i < first + count; ++i)
        list += (list.empty() ? "" : ",") + cometRecord("c" + std::to_string(i) + "P");
    return R"({"version": 3, "objects": [)" + list + "]}";
}

// Counts the records it checks and the answers it makes objects of, and holds the first record check or
// the making of objects (as armed) until the test lets it go on.
struct HeldModel : RecordFeedModel {
    enum class Hold { nothing, firstCheck, making };
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    mutable int checks = 0;
    mutable bool held = false;
    Hold hold = Hold::nothing;
    bool released = false;
    int made = 0;

    void holdIf(Hold here) const {
        std::unique_lock guard(lock);
        if (hold != here || held) return;
        held = true;
        changed.notify_all();
        changed.wait(guard, [this] { return released; });
    }
    std::optional<RecordFault> recordFault(const Value& record, MovingObjectKind kind,
                                           const std::set<std::string>& earlierIds) const override {
        {
            std::lock_guard guard(lock);
            ++checks;
        }
        holdIf(Hold::firstCheck);
        return RecordFeedModel::recordFault(record, kind, earlierIds);
    }
    FeedObjectList movingObjectsFromData(const std::string& bytes) override {
        holdIf(Hold::making);
        auto objects = RecordFeedModel::movingObjectsFromData(bytes);
        std::lock_guard guard(lock);
        ++made;
        return objects;
    }
    template <class T> T read(const T& field) const {
        std::lock_guard guard(lock);
        return field;
    }
    void arm(Hold at) {
        std::lock_guard guard(lock);
        hold = at;
        held = released = false;
    }
    void release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

std::vector<std::string> ids(const FeedObjectList& list) {
    std::vector<std::string> out;
    for (const auto& o : list)
        out.push_back(dynamic_cast<RecordFeedModel::Object&>(*o).uniqueId());
    return out;
}

// The names of the comet feed's files in `folder` (its copy, and any temporary beside it), in order.
std::vector<std::string> cometFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("comets", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Quitting while an answer is prepared, or once it waits for the main queue to be taken: the answer is
// given up (between its records, not after checking them all), the list and the stored copy stay as they
// were, and the update reports no change. An answer asked for after the end is taken as ever.
TEST(EndOfRun, AnAnswerAskedForBeforeTheEndIsGivenUpAndNothingIsStored) {
    enum class When { whileChecked, onceQueuedForTheMainQueue };
    for (When when : {When::whileChecked, When::onceQueuedForTheMainQueue}) {
        SCOPED_TRACE(when == When::whileChecked ? "while checked" : "once queued for the main queue");
        test::FeedWorld world;
        world.setLastVersionRunCurrent(true);
        const std::string stored = cometFile(1, 1);
        world.writeDocumentsFile("comets.json", stored, 600);
        const int answered = 200;
        world.server.setHandler([&](const auto&) {
            return LoopbackServer::response(200, cometFile(2, answered),
                                            {{"Content-Type", "application/json"}});
        });
        auto model = std::make_shared<HeldModel>();
        // A failed check never leaves the feeds' queue held.
        struct ReleaseAtEnd {
            HeldModel& model;
            ~ReleaseAtEnd() { model.release(); }
        } releaseAtEnd{*model};
        FeedObjectModel::setShared(model);
        CometDownloader comets;
        ASSERT_EQ(ids(model->list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
        auto* main = manualMainQueue();
        ASSERT_TRUE(main);
        test::pumpMainQueueUntil([] { return true; });
        const std::size_t waitingBefore = main->pendingCount(); // the refresh timer
        model->arm(when == When::whileChecked ? HeldModel::Hold::firstCheck : HeldModel::Hold::making);
        test::CapturedLog log;

        std::optional<bool> changed;
        comets.updateWithCallback([&](auto, bool c) { changed = c; });
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return model->read(model->held); }));
        if (when == When::onceQueuedForTheMainQueue) {
            // Made whole on the feeds' queue; its hand-over waits on the main queue, which is not stepped.
            const int madeBefore = model->read(model->made);
            model->release();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while ((model->read(model->made) == madeBefore || main->pendingCount() == waitingBefore) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_GT(main->pendingCount(), waitingBefore);
        }
        NotificationCenter::shared().post(applicationWillTerminate);
        model->release();
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }, 120));

        EXPECT_EQ(changed, false);
        if (when == When::whileChecked) {
            EXPECT_LT(model->read(model->checks), answered);
        }
        EXPECT_EQ(ids(model->list(MovingObjectKind::comets)), std::vector<std::string>{"c1P"});
        EXPECT_EQ(test::readTextFile(comets.documentsPath()), stored);
        // Nor is anything left beside it: a copy written for the answer before the end is removed.
        EXPECT_EQ(cometFilesIn(comets.documentsPath().parent_path()),
                  std::vector<std::string>{comets.documentsPath().filename().string()});
        EXPECT_NE(log.text().find("the run ends: the answer from " +
                                  world.server.url("/data/comets/v3/comets.json") + " is given up"),
                  std::string::npos)
            << log.text();

        // The end concerned what was asked before it.
        changed.reset();
        model->arm(HeldModel::Hold::nothing);
        comets.updateWithCallback([&](auto, bool c) { changed = c; });
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return changed.has_value(); }, 120));
        EXPECT_EQ(changed, true);
        EXPECT_EQ(model->list(MovingObjectKind::comets).size(), std::size_t(answered));
        FeedObjectModel::setShared(nullptr);
    }
}

// An answer with a failing record is matched against the copy in use, whose records are checked in turn
// for the stored versions to keep: once the run ends, that goes no further than the copy's first record.
TEST(EndOfRun, GoingThroughTheCopyInUseStopsBetweenItsRecords) {
    HeldModel model;
    std::string answerText = cometFile(1, 3);
    // The last record's orbit is impossible: it fails the checks, so the copy in use is gone through.
    const std::string eccentricity = R"("eccentricity": 0.9671)";
    answerText.replace(answerText.rfind(eccentricity), eccentricity.size(), R"("eccentricity": 500)");
    const AsteroidsFile answer = AsteroidsFile::decode(answerText);
    const AsteroidsFile copy = AsteroidsFile::decode(cometFile(1, 200));
    bool copyAskedFor = false;
    const auto copyInUse = [&]() -> std::optional<AsteroidsFile> {
        copyAskedFor = true;
        return copy;
    };
    {
        InterruptionScope endOfRun([&] { return copyAskedFor; });
        EXPECT_THROW(acceptRecords(model, answer, copyInUse, MovingObjectKind::comets), WorkInterrupted);
    }
    EXPECT_TRUE(copyAskedFor);
    EXPECT_EQ(model.read(model.checks), 3); // the answer's, and none of the copy's 200
    // Not given up, the same answer keeps the stored version of its failing record.
    const AcceptedRecords accepted = acceptRecords(model, answer, copyInUse, MovingObjectKind::comets);
    EXPECT_EQ(accepted.taken, 2u);
    EXPECT_EQ(accepted.keptStored, 1u);
}

// The stored form of the accepted records is written record by record: the same text as the root
// written whole, and once the run ends it stops between two records.
TEST(EndOfRun, TheStoredFormIsWrittenRecordByRecord) {
    const AsteroidsFile file = AsteroidsFile::decode(cometFile(1, 50));
    for (const char* key : {"objects", "satellites"}) {
        SCOPED_TRACE(key);
        AcceptedRecords accepted;
        accepted.file.version = 3;
        (std::string(key) == "objects" ? accepted.file.objects : accepted.file.satellites) = *file.objects;
        EXPECT_EQ(accepted.json(),
                  toJson(Value(ValueDict{{"version", Value(std::int64_t(3))}, {key, Value(*file.objects)}})));
        int asked = 0;
        InterruptionScope endOfRun([&] { return ++asked > 20; });
        EXPECT_THROW(accepted.json(), WorkInterrupted);
    }
}
