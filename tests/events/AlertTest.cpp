#include <gtest/gtest.h>

#include "events/Alert.h"
#include "events/AlertInfo.h"
#include "foundation/Time.h"

using namespace orvella;

namespace {
// 2025-03-20 09:01:25.75 UTC.
const Date kEquinox{(2460754.5 - kJulianDateOfReferenceDate) * 86400 + 9 * 3600 + 60 + 25.75};

Alert makeAlert(Date start, std::optional<Date> end = std::nullopt) {
    return Alert("Name", "E", "Title", "Body", "moon.phase", start, end, "m1", "leaf");
}
} // namespace

TEST(Alert, IdIsTopicAndWholeSecondDate) {
    EXPECT_EQ(dateDescription(kEquinox), "2025-03-20 09:01:25 +0000");
    EXPECT_EQ(makeAlert(kEquinox).Id(), "moon.phase-2025-03-20 09:01:25 +0000");
    // Two alerts in the same second share the identifier.
    EXPECT_EQ(makeAlert(Date{kEquinox.secondsSinceReferenceDate - 0.5}).Id(), makeAlert(kEquinox).Id());
}

TEST(Alert, EndDateDefaultsToStartAndCompareOrdersByStart) {
    Alert a = makeAlert(kEquinox);
    EXPECT_EQ(a.endDate(), kEquinox);
    EXPECT_EQ(a.alertDate(), kEquinox);
    Alert later = makeAlert(Date{kEquinox.secondsSinceReferenceDate + 1}, Date{0});
    EXPECT_EQ(later.endDate(), Date{0});
    EXPECT_EQ(a.compare(later), -1);
    EXPECT_EQ(later.compare(a), 1);
    EXPECT_EQ(a.compare(makeAlert(kEquinox)), 0);
    EXPECT_EQ(a.description(), "<Alert title=Title startDate=2025-03-20 09:01:25 +0000 calendarId=");
}

TEST(Alert, FromObjectRecord) {
    AlertRecord record("n", "e", "t", "b", "meteorShowers", kEquinox, std::nullopt, "e3", std::nullopt);
    Alert a(record);
    EXPECT_EQ(a.topic, "meteorShowers");
    EXPECT_EQ(a.title(), "t");
    EXPECT_EQ(a.targetId(), "e3");
    EXPECT_EQ(a.endDate(), kEquinox);
    EXPECT_EQ(a.iconName, std::nullopt);
}

TEST(AlertDeathTest, BaseStopsWhereARecordMustAnswer) {
    AlertBase base;
    EXPECT_EQ(base.emoji(), "");
    EXPECT_DEATH(base.title(), "Need to override title\\(\\)");
    EXPECT_DEATH(base.startDate(), "Need to override startDate\\(\\)");
}

TEST(AlertInfo, DictionaryHoldsAllKeysWithNullsAndRoundTrips) {
    AlertInfo info;
    info.topic = "seasons";
    info.creationDate = Date{5};
    ValueDict d = info.dictionary();
    ASSERT_EQ(d.size(), 7u);
    EXPECT_TRUE(d["name"].isNull());
    EXPECT_TRUE(d["triggerDate"].isNull());
    EXPECT_TRUE(d["creationDate"].isDate());

    NotificationContent content;
    content.userInfo["other"] = Value(1);
    storeAlertInfo(info, content);
    AlertInfo back = AlertInfo::fromContent(content);
    EXPECT_EQ(back.topic, "seasons");
    EXPECT_EQ(back.creationDate, Date{5});
    EXPECT_EQ(back.name, std::nullopt);
    storeAlertInfo(std::nullopt, content);
    EXPECT_EQ(content.userInfo.count("alertInfo"), 0u);
    EXPECT_EQ(content.userInfo.count("other"), 1u);
}

TEST(AlertInfo, ReadsTopLevelKeysAndIgnoresWrongTypes) {
    NotificationContent content;
    content.userInfo = {{"topic", Value("reminder")}, {"Id", Value(3)}, {"triggerDate", Value("today")}};
    AlertInfo info = AlertInfo::fromContent(content);
    EXPECT_EQ(info.topic, "reminder");
    EXPECT_EQ(info.Id, std::nullopt);
    EXPECT_EQ(info.triggerDate, std::nullopt);
    EXPECT_EQ(AlertInfo::fromDictionary(std::nullopt), std::nullopt);
    AlertInfo empty = AlertInfo::fromContent(NotificationContent{});
    EXPECT_EQ(empty.topic, std::nullopt);
}
