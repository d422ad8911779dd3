#include <gtest/gtest.h>

#include "events/DebugScheduler.h"
#include "foundation/Time.h"

using namespace orvella;

TEST(DebugScheduler, SixtyAlertsAMinuteApart) {
    const double now = 2460676.5;
    AlertList alerts = DebugScheduler::shared().calculateNotificationsAt(now);
    ASSERT_EQ(alerts.size(), 60u);
    EXPECT_EQ(alerts[0]->startDate(), dateFromJulianDate(now));
    EXPECT_NEAR(alerts[59]->startDate().secondsSinceReferenceDate -
                    alerts[0]->startDate().secondsSinceReferenceDate,
                59 * 60.0, 1e-3);
    EXPECT_EQ(alerts[1]->title(), "Test Alert");
    EXPECT_EQ(alerts[1]->emoji(), "\U0001F41E");
    EXPECT_EQ(alerts[1]->topic, "test");
    EXPECT_EQ(alerts[1]->targetId(), std::nullopt);
    EXPECT_FALSE(alerts[1]->body().empty());
    auto& s = DebugScheduler::shared();
    EXPECT_EQ(s.enabledKey(), "OrvellaPlus.DebugScheduler.enabled");
    EXPECT_FALSE(s.enabledByDefault());
}
