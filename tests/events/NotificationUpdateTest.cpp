#include <gtest/gtest.h>

#include "FakeNotificationCenter.h"
#include "TestSupport.h"
#include "events/Alert.h"
#include "events/AlertInfo.h"
#include "events/NotificationUpdate.h"
#include "events/NotificationWorker.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {
const Date kNow{800000000.0}; // 2026-05-09 06:13:20 UTC

// Alerts at the given hours from now.
class FixedScheduler : public NotificationScheduler {
public:
    FixedScheduler(std::string topic, double interval, std::vector<double> hours)
        : topic_(std::move(topic)), interval_(interval), hours_(std::move(hours)) {}
    std::string topic() const override { return topic_; }
    double recalculationInterval() const override { return interval_; }
    AlertList calculateNotifications() override {
        ++calculations;
        AlertList alerts;
        for (double h : hours_) {
            Date start{kNow.secondsSinceReferenceDate + h * 3600};
            alerts.push_back(std::make_shared<Alert>("n", "E", "T " + topic_, "B", topic_, start,
                                                     std::nullopt, "s0", std::nullopt));
        }
        return alerts;
    }
    int calculations = 0;

private:
    std::string topic_;
    double interval_;
    std::vector<double> hours_;
};

struct UpdatePass : ::testing::Test {
    test::TempHome home;
    test::FakeNotificationCenter center;
    FixedScheduler a{"a", 7, {1, 2}};
    FixedScheduler b{"b", 7, {3}};
    FixedScheduler off{"off", 7, {4}};
    std::vector<NotificationScheduler*> schedulers{&a, &b, &off};
    void SetUp() override {
        a.setIsEnabled(true);
        b.setIsEnabled(true);
        off.setIsEnabled(false);
    }
    void pass(std::vector<std::string> forced = {}, Date now = kNow) {
        updateNotifications(schedulers, center.pending, forced, center, now);
    }
    std::vector<std::string> identifiers() const {
        std::vector<std::string> ids;
        for (const auto& r : center.pending)
            ids.push_back(r.identifier);
        return ids;
    }
};
} // namespace

TEST_F(UpdatePass, FirstRunCalculatesThenKeepsFreshTopics) {
    // A request of the switched-off topic made earlier is removed.
    Alert old("n", "", "t", "b", "off", Date{kNow.secondsSinceReferenceDate + 7200}, std::nullopt,
              std::nullopt, std::nullopt);
    center.add(*makeNotificationRequest(old, kNow));
    pass();
    EXPECT_EQ(identifiers(),
              (std::vector<std::string>{"a-2026-05-09 07:13:20 +0000", "a-2026-05-09 08:13:20 +0000",
                                        "b-2026-05-09 09:13:20 +0000"}));
    EXPECT_EQ(UserDefaults::standard().stringValue(kNotificationBuildKey), AppInfo::appBuild());
    EXPECT_FALSE(isNewNotificationBuild());
    EXPECT_EQ(off.calculations, 0);

    // A day later nothing is due; a forced topic recalculates only itself.
    Date later{kNow.secondsSinceReferenceDate + 86400};
    pass({}, later);
    EXPECT_EQ(a.calculations, 1);
    pass({"b"}, later);
    EXPECT_EQ(a.calculations, 1);
    EXPECT_EQ(b.calculations, 2);
    // Eight days on, the interval of 7 days has passed.
    pass({}, Date{kNow.secondsSinceReferenceDate + 8 * 86400});
    EXPECT_EQ(a.calculations, 2);
}

TEST_F(UpdatePass, MasterSwitchRemovesEverythingAndKeepsTheBuild) {
    pass();
    UserDefaults::standard().set(kNotificationBuildKey, Value("old"));
    UserDefaults::standard().set(kNotificationsEnabledKey, Value(false));
    pass();
    EXPECT_TRUE(center.pending.empty());
    EXPECT_EQ(UserDefaults::standard().stringValue(kNotificationBuildKey), "old");
}

TEST_F(UpdatePass, IntervalZeroAndEmptyTopicsRecalculateEveryPass) {
    FixedScheduler always{"always", 0, {5}};
    FixedScheduler empty{"empty", 7, {}};
    always.setIsEnabled(true);
    empty.setIsEnabled(true);
    schedulers = {&always, &empty};
    pass();
    pass();
    EXPECT_EQ(always.calculations, 2);
    EXPECT_EQ(empty.calculations, 2);
    EXPECT_EQ(center.pending.size(), 1u);
}

TEST_F(UpdatePass, KeepsThe64EarliestAndPastAlertsTakeTheirPlaces) {
    std::vector<double> hours;
    for (int i = 70; i >= 1; --i)
        hours.push_back(i);
    FixedScheduler many{"many", 7, hours};
    FixedScheduler past{"past", 7, {-1, -2}};
    many.setIsEnabled(true);
    past.setIsEnabled(true);
    schedulers = {&many, &past};
    pass();
    ASSERT_EQ(center.pending.size(), 62u);
    double latest = 0;
    for (const auto& r : center.pending)
        latest = std::max(latest, r.timeInterval);
    EXPECT_EQ(latest, 62 * 3600.0);
}

TEST(NotificationRequest, ContentPayloadAndTrigger) {
    Alert alert("Full Moon", "\U0001F315", "Full Moon", "body", "moon.phase",
                Date{kNow.secondsSinceReferenceDate + 90.7}, std::nullopt, "m301", "moons");
    auto request = makeNotificationRequest(alert, kNow);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->identifier, "moon.phase-2026-05-09 06:14:50 +0000");
    EXPECT_EQ(request->content.title, "\U0001F315 Full Moon");
    EXPECT_EQ(request->content.body, "body");
    EXPECT_TRUE(request->content.defaultSound);
    EXPECT_NEAR(request->timeInterval, 90.7, 1e-6);
    EXPECT_FALSE(request->repeats);
    AlertInfo info = AlertInfo::fromContent(request->content);
    EXPECT_EQ(info.Id, request->identifier);
    EXPECT_EQ(info.topic, "moon.phase");
    EXPECT_EQ(info.targetId, "m301");
    EXPECT_EQ(info.thumbnail, "moons");
    EXPECT_EQ(info.creationDate, kNow);
    EXPECT_EQ(info.triggerDate, alert.startDate());
    // An alert without an emoji still gets the blank; one that is due gets no request.
    Alert plain("n", "", "T", "b", "x", kNow, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(makeNotificationRequest(plain, kNow));
    EXPECT_EQ(makeNotificationRequest(plain, Date{0})->content.title, " T");
}

TEST(NotificationRequest, PendingLookups) {
    auto request = [](const char* topic, std::optional<std::string> id, double created) {
        NotificationRequest r;
        AlertInfo info;
        info.topic = topic;
        info.Id = id;
        info.creationDate = Date{created};
        storeAlertInfo(info, r.content);
        return r;
    };
    std::vector<NotificationRequest> pending{request("a", "a-1", 10), request("b", "b-1", 5),
                                             request("a", std::nullopt, 20), NotificationRequest{}};
    auto dates = lastCalculationDates(pending);
    EXPECT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates["a"], Date{20});
    EXPECT_EQ(pendingAlertIds(pending, "a"), std::vector<std::string>{"a-1"});
    EXPECT_EQ(shortestNumberText(7), "7.0");
    EXPECT_EQ(shortestNumberText(182.621095), "182.621095");
    EXPECT_EQ(shortestNumberText(0.0123), "0.0123");
}

TEST(NotificationRequest, RescheduleFiresEverythingTogether) {
    test::FakeNotificationCenter center;
    NotificationRequest r1, r2;
    r1.identifier = "x";
    r1.timeInterval = 5000;
    r2.identifier = "y";
    r2.timeInterval = 9000;
    center.pending = {r1, r2};
    const std::vector<NotificationRequest> snapshot = center.pending;
    reschedulePendingRequests(center, snapshot, 60);
    ASSERT_EQ(center.pending.size(), 2u);
    EXPECT_EQ(center.pending[0].identifier, "x");
    EXPECT_EQ(center.pending[1].timeInterval, 60.0);
}

TEST(NotificationRequest, SchedulersAskThroughTheCurrentCentreAndTheMainQueue) {
    test::TempHome home;
    auto center = std::make_shared<test::FakeNotificationCenter>();
    LocalNotificationCenter::setCurrent(center);
    installNotificationUpdatePass();
    UserDefaults::standard().set(kNotificationsEnabledKey, Value(false));
    NotificationRequest stray;
    stray.identifier = "stray";
    center->pending = {stray};
    NotificationScheduler::startUpdatePass({});
    ASSERT_NE(manualMainQueue(), nullptr);
    EXPECT_EQ(center->pending.size(), 1u); // not before the main queue runs
    manualMainQueue()->runPending();
    EXPECT_TRUE(center->pending.empty());
    NotificationScheduler::setUpdatePassStarter(nullptr);
    LocalNotificationCenter::setCurrent(nullptr);
}

namespace {
NotificationRequest tap(const std::string& target, const std::string& title) {
    NotificationRequest r;
    r.content.title = title;
    AlertInfo info;
    info.targetId = target;
    info.topic = "seasons";
    storeAlertInfo(info, r.content);
    return r;
}

class Named : public CelestialObject {
public:
    explicit Named(std::string n) : n_(std::move(n)) {}
    std::string name() const override { return n_; }

private:
    std::string n_;
};
} // namespace

TEST(NotificationWorker, TapsWaitUntilReadyThenOpenInOrder) {
    auto saved = CelestialObject::uniqueIdSources();
    auto sources = saved;
    sources.planets = [] {
        static const std::vector<std::shared_ptr<CelestialObject>> planets{
            std::make_shared<Named>("Mercury")};
        return planets;
    };
    CelestialObject::setUniqueIdSources(sources);

    NotificationWorker worker;
    std::vector<std::string> reported, selected;
    worker.setOpenedReporter(
        [&](const std::string& title, const std::string&, const std::string& target,
            const std::string& topic) { reported.push_back(title + "|" + target + "|" + topic); });
    worker.setTargetSelector([&](std::shared_ptr<CelestialObject> o) { selected.push_back(o->name()); });
    int completions = 0;
    worker.didReceiveNotification(tap("p1", "first"), [&] { ++completions; });
    worker.didReceiveNotification(tap("p9", "second"), [&] { ++completions; });
    EXPECT_EQ(worker.queue().size(), 2u);
    EXPECT_TRUE(reported.empty());
    worker.setReady(true);
    EXPECT_EQ(reported, (std::vector<std::string>{"first|p1|seasons", "second|p9|seasons"}));
    EXPECT_EQ(selected, std::vector<std::string>{"Mercury"}); // p9 finds nothing
    EXPECT_TRUE(worker.queue().empty());
    worker.setReady(true);
    EXPECT_EQ(reported.size(), 2u);
    worker.didReceiveNotification(tap("p1", "third"), [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(selected.size(), 2u);
    CelestialObject::setUniqueIdSources(saved);
}
