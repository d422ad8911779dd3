#include <gtest/gtest.h>

#include "TestSupport.h"
#include "events/NotificationSchedulers.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {
class DebugStandIn : public NotificationScheduler {
public:
    std::string className() const override { return "OrvellaPlus.DebugScheduler"; }
    bool enabledByDefault() const override { return false; }
};

// The registry as before start-up, and so again afterwards.
struct NotificationSchedulers : ::testing::Test {
    void SetUp() override { resetNotificationSchedulers(); }
    void TearDown() override {
        NotificationScheduler::setUpdatePassStarter(nullptr);
        resetNotificationSchedulers();
    }
};
} // namespace

TEST_F(NotificationSchedulers, StartUpCompletesTheRegistryAndStoresEverySwitch) {
    test::TempHome home;
    std::vector<std::string> before;
    for (auto* s : notificationSchedulers())
        before.push_back(s->className());
    EXPECT_EQ(before,
              (std::vector<std::string>{"ReminderScheduler", "MoonPhaseScheduler", "MeteorShowerScheduler",
                                        "SeasonScheduler", "LunarEclipseScheduler", "SolarEclipseScheduler",
                                        "OrvellaPlus.PlanetaryEventScheduler"}));

    UserDefaults::standard().set("SeasonScheduler.enabled", false);
    int passes = 0;
    NotificationScheduler::setUpdatePassStarter([&](const std::vector<std::string>&) { ++passes; });
    static DebugStandIn debug; // the registry keeps it for the whole run
    startNotificationSchedulers(&debug);
    NotificationScheduler::setUpdatePassStarter(nullptr);

    auto members = notificationSchedulers();
    ASSERT_EQ(members.size(), 9u);
    EXPECT_EQ(members.front()->topic(), "iss.sightings");
    EXPECT_EQ(members.back(), &debug);
    EXPECT_EQ(passes, 9);
    const std::pair<const char*, bool> stored[] = {
        {"OrvellaPlus.ISSNotificationScheduler.enabled", true},
        {"notification.reminder.isEnabled", true},
        {"MoonPhaseScheduler.enabled", true},
        {"MeteorShowerScheduler.enabled", true},
        {"SeasonScheduler.enabled", false},
        {"LunarEclipseScheduler.enabled", true},
        {"SolarEclipseScheduler.enabled", true},
        {"OrvellaPlus.PlanetaryEventScheduler.enabled", true},
        {"OrvellaPlus.DebugScheduler.enabled", false},
    };
    for (auto [key, value] : stored)
        EXPECT_EQ(UserDefaults::standard().boolValue(key), value) << key;
    EXPECT_FALSE(members[4]->isEnabled()); // seasons
    EXPECT_EQ(UserDefaults::standard().boolValue("IridiumFlareScheduler.enabled"), std::nullopt);
}

// A scheduler that joins after start-up (the debug scheduler once the debug list has answered) goes last,
// once, and starts at once; before start-up it would only wait in the list.
TEST_F(NotificationSchedulers, ALateSchedulerJoinsOnceAndStarts) {
    test::TempHome home;
    NotificationScheduler::setUpdatePassStarter([](const std::vector<std::string>&) {});
    startNotificationSchedulers(); // completes the registry, or finds it complete
    struct LateStandIn : DebugStandIn {
        std::string className() const override { return "LateScheduler"; }
    };
    static LateStandIn late;
    const std::size_t before = notificationSchedulers().size();
    EXPECT_EQ(UserDefaults::standard().boolValue("LateScheduler.enabled"), std::nullopt);
    addNotificationScheduler(&late);
    addNotificationScheduler(&late);
    addNotificationScheduler(nullptr);
    NotificationScheduler::setUpdatePassStarter(nullptr);
    auto members = notificationSchedulers();
    ASSERT_EQ(members.size(), before + 1);
    EXPECT_EQ(members.back(), &late);
    // Its start-up stored its switch.
    EXPECT_EQ(UserDefaults::standard().boolValue("LateScheduler.enabled"), false);
}
