#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "TestSupport.h"
#include "foundation/Json.h"
#include "platform/UserDefaults.h"
#include "platform/WatchSession.h"

using namespace orvella;

TEST(FileWatchSession, PairedOnlyWhileAContextFileIsConfigured) {
    test::TempHome home;
    FileWatchSession session;
    EXPECT_FALSE(session.isPaired());
    EXPECT_FALSE(session.isWatchAppInstalled());
    EXPECT_FALSE(session.isReachable());
    EXPECT_EQ(session.updateApplicationContext({{"sunrise", Date{0}}}),
              std::optional<std::string>("not paired"));

    const auto file = home.path() / "watch" / "context.json";
    UserDefaults::standard().set(FileWatchSession::kContextFileKey, Value(file.string()));
    EXPECT_TRUE(session.isPaired());
    EXPECT_FALSE(session.isReachable()); // its folder does not exist yet
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(session.isReachable());

    WatchSession::ActivationState heard = WatchSession::ActivationState::notActivated;
    session.setActivationHandler([&](WatchSession::ActivationState s) { heard = s; });
    session.activate();
    EXPECT_EQ(heard, WatchSession::ActivationState::activated);
    EXPECT_EQ(session.activationState(), WatchSession::ActivationState::activated);
    UserDefaults::standard().remove(FileWatchSession::kContextFileKey);
}

TEST(FileWatchSession, WritesTheContextAsIsoTextsReplacingTheLastOne) {
    test::TempDir dir;
    const auto file = dir.path() / "context.json";
    FileWatchSession session(file);
    // 2001-01-01T00:00:00Z is the reference date; 86400.5 s later is 2001-01-02T00:00:00.500Z.
    ASSERT_EQ(session.updateApplicationContext({{"sunrise", Date{0}}, {"sunset", Date{86400.5}}}),
              std::nullopt);
    auto first = nlohmann::json::parse(test::readTextFile(file));
    EXPECT_EQ(first, nlohmann::json::parse(
                         R"({"sunrise":"2001-01-01T00:00:00.000Z","sunset":"2001-01-02T00:00:00.500Z"})"));
    ASSERT_EQ(session.updateApplicationContext({{"suntransit", Date{3600}}}), std::nullopt);
    auto second = nlohmann::json::parse(test::readTextFile(file));
    EXPECT_EQ(second, nlohmann::json::parse(R"({"suntransit":"2001-01-01T01:00:00.000Z"})"));
    // Only the file itself is left behind (the write goes through a temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileWatchSession, TheContextIsReadableByTheUserOnlyWhateverTheUmask) {
    // The sun's times give away roughly where the user is.
    test::TempDir dir;
    const auto file = dir.path() / "context.json";
    FileWatchSession session(file);
    mode_t previous = ::umask(0);
    auto failure = session.updateApplicationContext({{"sunrise", Date{0}}});
    ::umask(previous);
    ASSERT_EQ(failure, std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
