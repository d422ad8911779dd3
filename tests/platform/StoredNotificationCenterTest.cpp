#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/FileUtil.h"
#include "platform/StoredNotificationCenter.h"

using namespace orvella;

namespace {
NotificationRequest request(const std::string& id, double seconds) {
    NotificationRequest r;
    r.identifier = id;
    r.content.title = "T " + id;
    r.content.body = "B";
    r.content.defaultSound = true;
    r.content.userInfo = {
        {"alertInfo", Value(ValueDict{{"creationDate", Value(Date{7})}, {"name", Value()}})}};
    r.timeInterval = seconds;
    return r;
}

struct Delegate : LocalNotificationDelegate {
    void didReceiveNotification(const NotificationRequest& r, std::function<void()> completion) override {
        opened.push_back(r);
        completion();
    }
    std::vector<NotificationRequest> opened;
};

struct StoredCentre : ::testing::Test {
    test::TempHome home;
    ManualQueue queue;
    std::vector<std::string> shown;
    StoredNotificationCenter::Clock clock = [this] { return Date{1000 + queue.now()}; };
    std::shared_ptr<StoredNotificationCenter> make() {
        return std::make_shared<StoredNotificationCenter>(
            queue, [this](const NotificationRequest& r) { shown.push_back(r.identifier); }, clock);
    }
    std::vector<std::string> pendingIds(StoredNotificationCenter& centre) {
        std::vector<std::string> ids;
        centre.getPendingRequests([&](std::vector<NotificationRequest> list) {
            for (const auto& r : list)
                ids.push_back(r.identifier);
        });
        queue.runPending();
        return ids;
    }
};
} // namespace

TEST_F(StoredCentre, FiresWhenDueAndKeepsTheRestAcrossARestart) {
    auto centre = make();
    centre->add(request("a", 60));
    centre->add(request("b", 120));
    centre->add(request("a", 30)); // replaces the first "a"
    centre->add(request("never", 0));
    EXPECT_EQ(pendingIds(*centre), (std::vector<std::string>{"b", "a"}));
    queue.advance(30);
    EXPECT_EQ(shown, std::vector<std::string>{"a"});
    EXPECT_EQ(pendingIds(*centre), std::vector<std::string>{"b"});

    // Another centre on the same documents folder finds what is still pending, with its user info.
    auto again = make();
    std::vector<NotificationRequest> pending;
    again->getPendingRequests([&](std::vector<NotificationRequest> list) { pending = std::move(list); });
    EXPECT_TRUE(pending.empty()); // the answer comes on the queue
    queue.runPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].content.title, "T b");
    EXPECT_TRUE(pending[0].content.defaultSound);
    const Value& info = pending[0].content.userInfo.at("alertInfo");
    ASSERT_TRUE(info.dict());
    EXPECT_EQ(info.dict()->at("creationDate"), Value(Date{7}));
    EXPECT_TRUE(info.dict()->at("name").isNull());
}

TEST_F(StoredCentre, RemovalAndOpening) {
    auto centre = make();
    Delegate delegate;
    centre->setDelegate(&delegate);
    centre->add(request("a", 10));
    centre->add(request("b", 20));
    centre->add(request("c", 30));
    centre->removePendingRequests({"b", "x"});
    EXPECT_EQ(pendingIds(*centre), (std::vector<std::string>{"a", "c"}));
    queue.advance(40);
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(centre->notificationActivated("c"));
    EXPECT_FALSE(centre->notificationActivated("c"));
    EXPECT_FALSE(centre->notificationActivated("b"));
    ASSERT_EQ(delegate.opened.size(), 1u);
    EXPECT_EQ(delegate.opened[0].content.userInfo.count("alertInfo"), 1u);
    centre->add(request("d", 10));
    centre->removeAllPendingRequests();
    EXPECT_TRUE(pendingIds(*centre).empty());
    centre->setBadgeNumber(0);
    EXPECT_EQ(centre->badgeNumber(), 0);
}

TEST_F(StoredCentre, RequestsReloadedFromDiskFireAtStartAndWhenDueLater) {
    {
        auto first = make();
        first->add(request("soon", 100));
        first->add(request("later", 500));
    }                   // the program ends before either comes due; its queued checks die with it
    queue.advance(120); // the next run starts 20 s after "soon" was due
    auto again = make();
    again->startDueChecks(30);
    queue.runPending();
    EXPECT_EQ(shown, std::vector<std::string>{"soon"});
    queue.advance(400); // "later" was never scheduled by this centre: the periodic check finds it
    EXPECT_EQ(shown, (std::vector<std::string>{"soon", "later"}));
    again->startDueChecks(30); // once is enough
    EXPECT_LE(queue.pendingCount(), 1u);
}

TEST_F(StoredCentre, ALongOverdueRequestIsDroppedNotShown) {
    {
        auto first = make();
        first->add(request("missed", 60));
        first->add(request("justDue", 60 + StoredNotificationCenter::kOverdueLimit));
        first->add(request("future", 4000));
    }
    queue.advance(60 + StoredNotificationCenter::kOverdueLimit + 1); // off for a while
    auto again = make();
    EXPECT_EQ(again->fireDueRequests(), 1);
    EXPECT_EQ(shown, std::vector<std::string>{"justDue"});
    EXPECT_EQ(pendingIds(*again), std::vector<std::string>{"future"});
}

TEST_F(StoredCentre, AClosedNotificationIsForgotten) {
    auto centre = make();
    Delegate delegate;
    centre->setDelegate(&delegate);
    centre->add(request("a", 10));
    queue.advance(10);
    ASSERT_EQ(centre->presentedCount(), 1u);
    centre->forgetPresented("a");
    EXPECT_EQ(centre->presentedCount(), 0u);
    EXPECT_FALSE(centre->notificationActivated("a"));
    EXPECT_TRUE(delegate.opened.empty());
}

TEST_F(StoredCentre, AnUpdatePassWritesTheStoreOnceAtItsEnd) {
    auto centre = make();
    const auto path = home.path() / "pendingNotifications.json";
    for (int i = 0; i < 40; ++i)
        centre->add(request("r" + std::to_string(i), 100 + i));
    EXPECT_FALSE(std::filesystem::exists(path)); // nothing written while the pass runs
    queue.runPending();
    EXPECT_EQ(StoredNotificationCenter::decode(test::readTextFile(path)).size(), 40u);
    // A centre going away writes what waits.
    centre->add(request("last", 50));
    centre.reset();
    EXPECT_EQ(StoredNotificationCenter::decode(test::readTextFile(path)).size(), 41u);
}

TEST_F(StoredCentre, NoMoreThanTheSchedulersLimitIsKept) {
    auto centre = make();
    for (int i = 0; i < 70; ++i)
        centre->add(request("r" + std::to_string(i), 1000 - i)); // each due before the one before
    auto ids = pendingIds(*centre);
    ASSERT_EQ(ids.size(), StoredNotificationCenter::kMaxPendingRequests);
    EXPECT_EQ(ids.front(), "r69");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "r5"), 0); // among the six due last
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "r6"), 1);
}

TEST_F(StoredCentre, ALargeStoreIsTrimmedWithABackup) {
    // A store that grew to 5,000 requests: the 64 due first are kept, the file itself goes to the backup.
    std::vector<StoredNotificationCenter::Pending> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back({request("r" + std::to_string(i), 1), Date{5000.0 - i}});
    const std::string stored = StoredNotificationCenter::encode(many);
    const auto path = home.path() / "pendingNotifications.json";
    ASSERT_TRUE(writeFileAtomically(path, stored));
    auto centre = make();
    auto ids = pendingIds(*centre);
    ASSERT_EQ(ids.size(), 64u);
    EXPECT_EQ(ids.front(), "r4999");
    EXPECT_EQ(ids.back(), "r4936");
    EXPECT_EQ(test::readTextFile(home.path() / "pendingNotifications.json.bak"), stored);
    queue.runPending();
    EXPECT_EQ(StoredNotificationCenter::decode(test::readTextFile(path)).size(), 64u);
}

TEST_F(StoredCentre, AStoreTooLargeToReadIsKeptAsideAndTheCentreStartsEmpty) {
    const auto path = home.path() / "pendingNotifications.json";
    std::string huge = StoredNotificationCenter::encode({{request("a", 10), Date{2000}}});
    huge.insert(huge.size() - 1, std::string(StoredNotificationCenter::kMaxStoreBytes, ' '));
    ASSERT_TRUE(writeFileAtomically(path, huge));
    auto centre = make();
    EXPECT_TRUE(pendingIds(*centre).empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::readTextFile(home.path() / "pendingNotifications.json.bak").size(), huge.size());
}

TEST_F(StoredCentre, ADamagedEntryCostsOnlyItself) {
    std::string stored = StoredNotificationCenter::encode(
        {{request("a", 10), Date{2000}}, {request("b", 20), Date{2010}}, {request("c", 30), Date{2020}}});
    // Entry "b" gets a value of an unknown type.
    auto at = stored.find("\"t\":\"bool\"", stored.find("\"v\":\"b\""));
    ASSERT_NE(at, std::string::npos);
    stored.replace(at, 10, "\"t\":\"uuid\"");
    const auto path = home.path() / "pendingNotifications.json";
    ASSERT_TRUE(writeFileAtomically(path, stored));
    int unread = 0;
    EXPECT_EQ(StoredNotificationCenter::decode(stored, &unread).size(), 2u);
    EXPECT_EQ(unread, 1);
    auto centre = make();
    EXPECT_EQ(pendingIds(*centre), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(test::readTextFile(home.path() / "pendingNotifications.json.bak"), stored);
    EXPECT_EQ(StoredNotificationCenter::decode("not a store", &unread).size(), 0u);
    EXPECT_EQ(unread, -1);
}

TEST_F(StoredCentre, TextThatIsNotUtf8NeverThrowsOutOfTheStore) {
    auto centre = make();
    NotificationRequest r = request("latin1", 60);
    r.content.title = "Caf\xe9 \xff";
    r.content.userInfo["name"] = Value(std::string("\x80"));
    EXPECT_NO_THROW(centre->add(r));
    EXPECT_NO_THROW(queue.runPending());
    auto again =
        StoredNotificationCenter::decode(test::readTextFile(home.path() / "pendingNotifications.json"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].request.content.title, "Caf\xef\xbf\xbd \xef\xbf\xbd");
}
