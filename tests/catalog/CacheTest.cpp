#include <gtest/gtest.h>

#include <sstream>

#include "catalog/Cache.h"
#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

using namespace orvella;

namespace {

// The application's memory warning, as the platform posts it; what the caches logged.
std::string warnAndLog() {
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    NotificationCenter::shared().post(applicationDidReceiveMemoryWarning);
    Logger::shared().setOutput(&std::cerr);
    return log.str();
}

} // namespace

TEST(Cache, MemoryWarningDropsTheLeastRecentlyUsedFifth) {
    Cache small("Test");
    for (int i = 0; i < 4; ++i)
        small.addObject(i, std::int64_t(i));
    Cache cache("Labels");
    for (int i = 0; i < 10; ++i)
        cache.addObject(i, std::int64_t(i));
    EXPECT_TRUE(cache.objectForKey(std::int64_t(0))) << "read just before the warning";
    const std::string log = warnAndLog();
    EXPECT_NE(log.find("Test: Recieved memory warning, released 0 objects"), std::string::npos) << log;
    EXPECT_NE(log.find("Labels: Recieved memory warning, released 2 objects"), std::string::npos) << log;
    EXPECT_EQ(small.count(), 4u);
    EXPECT_EQ(cache.count(), 8u);
    EXPECT_TRUE(cache.objectForKey(std::int64_t(0)));
    EXPECT_FALSE(cache.objectForKey(std::int64_t(1)));
    EXPECT_FALSE(cache.objectForKey(std::int64_t(2)));
    EXPECT_TRUE(cache.objectForKey(std::int64_t(3)));
}

TEST(Cache, CapacityEvictsLeastRecentlyUsed) {
    Cache cache("Bounded", 3);
    cache.addObject(std::string("a"), std::string("a"));
    cache.addObject(std::string("b"), std::string("b"));
    cache.addObject(std::string("c"), std::string("c"));
    EXPECT_EQ(cache.get<std::string>(std::string("a")), "a"); // a is now the most recent
    cache.addObject(std::string("d"), std::string("d"));
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_FALSE(cache.objectForKey(std::string("b")));
    EXPECT_TRUE(cache.objectForKey(std::string("a")));
    EXPECT_TRUE(cache.objectForKey(std::string("d")));
}

TEST(Cache, ReplacingAValueKeepsOneEntry) {
    Cache cache("Replace", 2);
    cache.addObject(1, std::string("k"));
    cache.addObject(2, std::string("k"));
    EXPECT_EQ(cache.get<int>(std::string("k")), 2);
    EXPECT_EQ(cache.count(), 1u);
    cache.addObject(3, std::string("other"));
    EXPECT_EQ(cache.get<int>(std::string("k")), 2) << "a replaced value leaves no stale entry behind";
}

TEST(Cache, CreatorRunsOnceAndNothingIsRemembered) {
    Cache cache("Create");
    int calls = 0;
    auto make = [&] {
        ++calls;
        return std::any(42);
    };
    EXPECT_EQ(std::any_cast<int>(cache.objectForKey(CacheKey(std::string("x")), make)), 42);
    EXPECT_EQ(std::any_cast<int>(cache.objectForKey(CacheKey(std::string("x")), make)), 42);
    EXPECT_EQ(calls, 1);

    int empty = 0;
    auto nothing = [&] {
        ++empty;
        return std::any();
    };
    EXPECT_FALSE(cache.objectForKey(CacheKey(std::string("none")), nothing).has_value());
    EXPECT_FALSE(cache.objectForKey(CacheKey(std::string("none")), nothing).has_value());
    EXPECT_EQ(empty, 1);
    EXPECT_FALSE(cache.objectForKey(std::nullopt, make).has_value());
    EXPECT_EQ(calls, 1);
}

TEST(Cache, ReleaseByKeyPrefix) {
    Cache cache("Prefix");
    cache.addObject(1, std::string("starLabel.12"));
    cache.addObject(2, std::string("starLabel."));
    cache.addObject(3, std::string("StarLabel.3"));
    cache.addObject(4, std::int64_t(12));
    cache.releaseObjectsForKeyPrefix("starLabel.");
    EXPECT_FALSE(cache.objectForKey(std::string("starLabel.12")));
    EXPECT_FALSE(cache.objectForKey(std::string("starLabel.")));
    EXPECT_TRUE(cache.objectForKey(std::string("StarLabel.3")));
    EXPECT_TRUE(cache.objectForKey(std::int64_t(12)));
    EXPECT_EQ(cache.count(), 2u);

    int calls = 0;
    cache.objectForKey(CacheKey(std::string("starLabel.12")), [&] {
        ++calls;
        return std::any(5);
    });
    EXPECT_EQ(calls, 1) << "a released label is made again";
}

TEST(Cache, SharedCacheIsNamedShared) {
    EXPECT_EQ(Cache::shared().name(), "Shared");
    EXPECT_EQ(&Cache::shared(), &Cache::shared());
}
