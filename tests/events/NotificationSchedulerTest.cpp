#include <gtest/gtest.h>

#include "TestSupport.h"
#include "events/NotificationScheduler.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {
class TestScheduler : public NotificationScheduler {
public:
    std::string topic() const override { return "test.topic"; }
    std::string className() const override { return "TestScheduler"; }
    bool enabledByDefault() const override { return defaultOn; }
    // A broadcast of its own: the application's schedulers, once started by another test, stay for the
    // run and observe the real ones.
    std::vector<std::string> observedBroadcasts() const override { return {"testScheduler.changed"}; }
    bool defaultOn = true;
};

// Records the update passes asked for.
struct PassRecorder {
    PassRecorder() {
        NotificationScheduler::setUpdatePassStarter(
            [this](const std::vector<std::string>& forced) { passes.push_back(forced); });
    }
    ~PassRecorder() { NotificationScheduler::setUpdatePassStarter(nullptr); }
    std::vector<std::vector<std::string>> passes;
};
} // namespace

TEST(NotificationScheduler, BaseIdentity) {
    NotificationScheduler base;
    EXPECT_EQ(base.title(), "Default Title");
    EXPECT_EQ(base.thumbnail(), "");
    EXPECT_EQ(base.topic(), "defaultTopic");
    EXPECT_EQ(base.recalculationInterval(), 7.0);
    EXPECT_EQ(base.calculationTimespan(), 14.0);
    EXPECT_EQ(base.enabledKey(), "NotificationScheduler.enabled");
    EXPECT_TRUE(base.calculateNotifications().empty());
    EXPECT_FALSE(base.isEnabled());
}

TEST(NotificationScheduler, FirstStartupWritesTheDefault) {
    test::TempHome home;
    PassRecorder recorder;
    TestScheduler scheduler;
    scheduler.defaultOn = false;
    scheduler.startup();
    EXPECT_FALSE(scheduler.isEnabled());
    EXPECT_EQ(UserDefaults::standard().boolValue("TestScheduler.enabled"), false);
    ASSERT_EQ(recorder.passes.size(), 1u);
    EXPECT_TRUE(recorder.passes[0].empty());
}

TEST(NotificationScheduler, StoredSwitchWinsOverDefault) {
    test::TempHome home;
    PassRecorder recorder;
    UserDefaults::standard().set("TestScheduler.enabled", false);
    TestScheduler scheduler;
    scheduler.startup();
    EXPECT_FALSE(scheduler.isEnabled());
    EXPECT_EQ(UserDefaults::standard().boolValue("TestScheduler.enabled"), false);
}

TEST(NotificationScheduler, SetterStoresAndAsksForAPassEvenWhenUnchanged) {
    test::TempHome home;
    PassRecorder recorder;
    TestScheduler scheduler;
    scheduler.setIsEnabled(true);
    scheduler.setIsEnabled(true);
    EXPECT_TRUE(scheduler.isEnabled());
    EXPECT_EQ(UserDefaults::standard().boolValue("TestScheduler.enabled"), true);
    EXPECT_EQ(recorder.passes.size(), 2u);
}

TEST(NotificationScheduler, ObservedBroadcastForcesOwnTopic) {
    test::TempHome home;
    PassRecorder recorder;
    {
        TestScheduler scheduler;
        scheduler.startup();
        NotificationCenter::shared().post("testScheduler.changed");
        ASSERT_EQ(recorder.passes.size(), 2u);
        EXPECT_EQ(recorder.passes[1], std::vector<std::string>{"test.topic"});
    }
    // A scheduler that is gone no longer observes.
    NotificationCenter::shared().post("testScheduler.changed");
    EXPECT_EQ(recorder.passes.size(), 2u);
}
