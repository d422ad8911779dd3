// The defaults store facing a damaged file: what can be read is kept, nothing unread is overwritten, and
// the file is private to the user.

#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/FileUtil.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {

void writeDefaultsFile(const test::TempHome& home, const std::string& text) {
    std::ofstream(home.path() / "defaults.json") << text;
}

} // namespace

TEST(DefaultsRecovery, AnEntryOfUnknownTypeIsSkippedNotTheWholeFile) {
    std::vector<std::string> skipped;
    auto decoded = UserDefaults::decode(
        R"({"kept": {"t": "int", "v": 7}, "odd": {"t": "uuid", "v": "x"},
            "list": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": 3}]}, "name": {"t": "string", "v": "Vega"}})",
        &skipped);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 2u);
    EXPECT_EQ(decoded->at("kept"), Value(7));
    EXPECT_EQ(decoded->at("name"), Value("Vega"));
    EXPECT_EQ(skipped, (std::vector<std::string>{"list", "odd"}));
    EXPECT_FALSE(UserDefaults::decode("[1, 2]"));
    EXPECT_FALSE(UserDefaults::decode(std::string(50000, '[')));
}

TEST(DefaultsRecovery, SkippedEntriesSurviveInABackupWhenTheStoreIsWritten) {
    test::TempHome home;
    const std::string original = R"({"kept": {"t": "int", "v": 7}, "odd": {"t": "uuid", "v": "x"}})";
    writeDefaultsFile(home, original);
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.integerValue("kept"), 7);
    d.set("new", true);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak"), original);
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);
    // The backup is made once: later writes leave it alone.
    d.set("another", 1);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak"), original);
}

TEST(DefaultsRecovery, AFileThatDoesNotParseIsKeptNotOverwritten) {
    test::TempHome home;
    const std::string damaged = "{\"kept\": {\"t\": \"int\", \"v\": 7}, \"cut off here";
    writeDefaultsFile(home, damaged);
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.integerValue("kept"), std::nullopt);
    d.set("new", 2);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak"), damaged);
    EXPECT_EQ(d.integerValue("new"), 2);
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("new"), Value(2));
}

TEST(DefaultsRecovery, TheStoreIsReadableByTheUserOnly) {
    test::TempHome home;
    mode_t saved = ::umask(0);
    UserDefaults::standard().set("k", 1);
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / "defaults.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DefaultsRecovery, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    // Latin-1 "Café" and a lone continuation byte, as a value, inside a list and as a key.
    const std::string latin1 = "Caf\xe9";
    EXPECT_NO_THROW(d.set("name", Value(latin1)));
    EXPECT_NO_THROW(d.set("list", Value(ValueList{Value("ok"), Value(std::string("\x80"))})));
    EXPECT_NO_THROW(d.set("key\xff", Value(1)));
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("name"), Value("Caf\xef\xbf\xbd"));
    EXPECT_EQ(stored->at("list"), Value(ValueList{Value("ok"), Value("\xef\xbf\xbd")}));
    EXPECT_EQ(stored->at("key\xef\xbf\xbd"), Value(1));
}

TEST(DefaultsRecovery, AFileLargerThanAnySettingsIsKeptAsideUnread) {
    test::TempHome home;
    std::string huge = R"({"kept": {"t": "int", "v": 7}, "pad": {"t": "string", "v": ")";
    huge += std::string(UserDefaults::kMaxFileBytes, 'x') + "\"}}";
    writeDefaultsFile(home, huge);
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.integerValue("kept"), std::nullopt);
    d.set("new", 2);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak").size(), huge.size());
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / "defaults.json.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
