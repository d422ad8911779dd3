/*
 * Checks the basic platform services: the defaults store's typed getters and its round trip
 * through the file, the manual queue's clock and the serial queue's thread, timers driven by a
 * manual queue, notification delivery by name with observers that move to the main queue, and the
 * application info and language lookups. Each test that touches the store makes its own temporary
 * home, so UserDefaults::standard() works on a fresh file there.
 */
#include <atomic>
#include <fstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/PropertyList.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/UserDefaults.h"

using namespace orvella;

TEST(UserDefaults, KeepsTypesApartAcrossReload) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    // Numbers that need all 53 bits of a double: a third, and a Julian date a tenth of a second past
    // midnight (a float would put it hours away).
    const double third = 1.0 / 3.0;
    // One tenth of a second is 0.1/86400 of a day, about 1.16e-6, added to midnight; the exact
    // comparisons below need the file to keep every bit of the double.
    const Date moment{2461389.5 + 0.1 / 86400};
    d.set("flag", true);
    d.set("count", 3);
    d.set("ratio", 3.0);
    d.set("third", third);
    d.set("name", "3");
    d.set("when", moment);
    d.set("blob", Bytes{0, 1, 2});
    d.set("list", ValueList{1, "a"});
    d.set("dict", ValueDict{{"k", 2.5}});

    // Read back from the file written by another store.
    auto decoded = UserDefaults::decode(test::readTextFile(d.filePath()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ((*decoded)["count"], Value(3));
    EXPECT_EQ((*decoded)["ratio"], Value(3.0));
    EXPECT_EQ((*decoded)["third"], Value(third));
    EXPECT_EQ((*decoded)["when"], Value(moment));

    EXPECT_EQ(d.boolValue("flag"), true);
    // The store's getters never convert: a Boolean is not an integer, an integer is not a double,
    // and the text "3" is not a number.
    EXPECT_EQ(d.integerValue("flag"), std::nullopt);
    EXPECT_EQ(d.integerValue("count"), 3);
    EXPECT_EQ(d.doubleValue("count"), std::nullopt);
    EXPECT_EQ(d.doubleValue("ratio"), 3.0);
    EXPECT_EQ(d.integerValue("name"), std::nullopt);
    EXPECT_EQ(d.stringValue("name"), "3");
    EXPECT_EQ(d.dateValue("when"), moment);
    EXPECT_EQ(d.doubleValue("third"), third);
    EXPECT_EQ(d.dataValue("blob"), (Bytes{0, 1, 2}));
    EXPECT_EQ(d.listValue("list"), (ValueList{1, "a"}));
    EXPECT_EQ(d.dictValue("dict"), (ValueDict{{"k", 2.5}}));
    EXPECT_EQ(d.object("absent"), std::nullopt);

    d.remove("flag");
    EXPECT_EQ(d.boolValue("flag"), std::nullopt);
    // removeDomain empties the store in memory and on disk: the file then decodes to an empty
    // dictionary.
    d.removeDomain();
    EXPECT_EQ(d.integerValue("count"), std::nullopt);
    EXPECT_EQ(UserDefaults::decode(test::readTextFile(d.filePath())), ValueDict{});
}

// A file that does not parse leaves the store empty, and it still takes and returns new values.
TEST(UserDefaults, DamagedFileStartsEmpty) {
    test::TempHome home;
    std::ofstream(home.path() / "defaults.json") << "{ not json";
    EXPECT_EQ(UserDefaults::standard().object("x"), std::nullopt);
    UserDefaults::standard().set("x", 1);
    EXPECT_EQ(UserDefaults::standard().integerValue("x"), 1);
}

TEST(ManualQueue, RunsInTimeOrder) {
    ManualQueue q;
    std::string order;
    // Trace: runPending at time 0 runs only "a"; advance(1.5) runs "b" at time 1 and then "b2",
    // which "b" queued for that same moment, so it returns 2; "c" at time 2 waits for the last
    // advance.
    q.asyncAfter(2, [&] { order += "c"; });
    q.async([&] { order += "a"; });
    q.asyncAfter(1, [&] {
        order += "b";
        q.async([&] { order += "b2"; });
    });
    EXPECT_EQ(q.runPending(), 1);
    EXPECT_EQ(order, "a");
    EXPECT_EQ(q.advance(1.5), 2);
    EXPECT_EQ(order, "abb2");
    EXPECT_DOUBLE_EQ(q.now(), 1.5);
    q.advance(10);
    EXPECT_EQ(order, "abb2c");
}

TEST(SerialQueue, RunsInOrderOffTheCallingThread) {
    SerialQueue q("setup");
    std::vector<int> seen;
    std::atomic<bool> offThread{true};
    auto caller = std::this_thread::get_id();
    // The 50 tasks run in submission order on the queue's own thread; seen is touched only there
    // until sync returns.
    for (int i = 0; i < 50; ++i)
        q.async([&, i] {
            seen.push_back(i);
            if (std::this_thread::get_id() == caller) offThread = false;
        });
    bool current = false;
    // sync runs behind the 50 queued tasks, so when it returns every task has run, and isCurrent
    // is true inside it.
    q.sync([&] { current = q.isCurrent(); });
    EXPECT_TRUE(current);
    EXPECT_TRUE(offThread);
    ASSERT_EQ(seen.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(Timer, OneShotAndRepeating) {
    ManualQueue q;
    int once = 0, many = 0;
    // Trace: by 4.9 s the 2 s repeating timer has fired at 2 and 4; the one-shot fires when the
    // clock passes 5; by 15.1 s the repeating one has fired at 2, 4, …, 14, seven times.
    Timer::scheduled(
        5, false, [&](Timer&) { ++once; }, &q);
    auto rep = Timer::scheduled(
        2, true, [&](Timer&) { ++many; }, &q);
    q.advance(4.9);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(many, 2);
    q.advance(0.2);
    EXPECT_EQ(once, 1);
    q.advance(10);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(many, 7);
    rep->invalidate();
    q.advance(10);
    EXPECT_EQ(many, 7);
    // Neither timer leaves work queued: the one-shot is gone after firing and the invalidated
    // repeating timer is removed.
    EXPECT_EQ(q.pendingCount(), 0u);
}

TEST(NotificationCenter, DeliversByNameAndHopsToMain) {
    auto& nc = NotificationCenter::shared();
    int direct = 0, onMain = 0;
    std::string got;
    // A plain observer runs at once on the posting thread; the main observer runs at once only
    // when the post comes from the main thread, and otherwise waits for the main queue.
    ObserverToken a(nc.addObserver("styleChanged", [&](const std::string&, const Value& info) {
        ++direct;
        got = info.asString().value_or("");
    }));
    ObserverToken b(nc.addMainObserver("styleChanged", [&](const std::string&, const Value&) { ++onMain; }));
    // "locationChanged" has no observer here, so direct stays at 1 after both posts.
    nc.post("locationChanged");
    nc.post("styleChanged", "red");
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(got, "red");

    // Posted from a background queue: the main observer waits for the main queue.
    {
        SerialQueue setup("setup");
        setup.sync([&] { nc.post("styleChanged"); });
    }
    EXPECT_EQ(direct, 2);
    ASSERT_NE(manualMainQueue(), nullptr);
    EXPECT_EQ(onMain, 1); // the first post came from the main thread and ran at once
    manualMainQueue()->runPending();
    EXPECT_EQ(onMain, 2);

    // Resetting the token removes its observer, so the next post no longer reaches it.
    a.reset();
    nc.post("styleChanged");
    EXPECT_EQ(direct, 2);
}

TEST(AppInfo, InfoDictionaryKeys) {
    EXPECT_EQ(AppInfo::appName(), "Orvella");
    EXPECT_FALSE(AppInfo::appFullName().empty());
    EXPECT_FALSE(AppInfo::appVersion().empty());
    EXPECT_EQ(AppInfo::infoString("NoSuchKey"), "Unknown");
    EXPECT_FALSE(AppInfo::deviceModel().empty());
}

TEST(AppInfo, MissingVersionAndNonTextValues) {
    test::TempDir res;
    // The resources folder holds an Info.plist whose CFBundleVersion is a number and which has no
    // version string.
    writePropertyListFile(res.path() / "Info.plist",
                          Value(ValueDict{{"CFBundleDisplayName", "X"}, {"CFBundleVersion", 7}}));
    test::EnvironmentScope resources("ORVELLA_RESOURCES", res.path().c_str());
    EXPECT_EQ(AppInfo::appVersion(), "");
    EXPECT_EQ(AppInfo::appBuild(), "");
    // A key whose value is not text reads as "Unknown", like a missing key; appFullName aborts
    // with a message naming "AppFullName".
    EXPECT_EQ(AppInfo::infoString("CFBundleVersion"), "Unknown");
    EXPECT_DEATH(AppInfo::appFullName(), "AppFullName");
}

TEST(AppInfo, CurrentLanguage) {
    test::TempHome home;
    EXPECT_FALSE(AppInfo::currentLanguage().empty());
    // The current language is the first entry of the stored AppleLanguages list.
    UserDefaults::standard().set("AppleLanguages", ValueList{"de-DE", "en"});
    EXPECT_EQ(AppInfo::currentLanguage(), "de-DE");
}
