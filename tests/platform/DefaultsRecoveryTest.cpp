// The defaults store facing a damaged file: what can be read is kept, nothing unread is overwritten, and
// the file is private to the user.

#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {

// Replaces whatever is at defaults.json in the temporary home with exactly this text, so the
// store's next load in this home starts from these bytes.
void writeDefaultsFile(const test::TempHome& home, const std::string& text) {
    std::ofstream(home.path() / "defaults.json") << text;
}

} // namespace

TEST(DefaultsRecovery, AnEntryOfUnknownTypeIsSkippedNotTheWholeFile) {
    std::vector<std::string> skipped;
    // Of the four entries, "odd" carries a type tag decode does not know, and "list" holds an
    // element with no "v", so only "kept" and "name" come back; one bad element is enough to drop
    // its whole list.
    auto decoded = UserDefaults::decode(
        R"({"kept": {"t": "int", "v": 7}, "odd": {"t": "uuid", "v": "x"},
            "list": {"t": "list", "v": [{"t": "int", "v": 1}, {"t": 3}]}, "name": {"t": "string", "v": "Vega"}})",
        &skipped);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 2u);
    EXPECT_EQ(decoded->at("kept"), Value(7));
    EXPECT_EQ(decoded->at("name"), Value("Vega"));
    // The skipped keys are expected in key order ("list" before "odd"), not in the order they
    // appear in the text.
    EXPECT_EQ(skipped, (std::vector<std::string>{"list", "odd"}));
    // Failure of the whole decode is kept for text whose top level is not an object, and for
    // nesting fifty thousand levels deep, which must fail rather than recurse without bound.
    EXPECT_FALSE(UserDefaults::decode("[1, 2]"));
    EXPECT_FALSE(UserDefaults::decode(std::string(50000, '[')));
}

// The first write after a load that skipped entries first copies the file, as it was read, to
// defaults.json.bak; the new file holds only what was understood plus the change ("kept" and
// "new", 2 entries), so "odd" lives on only in the backup.
TEST(DefaultsRecovery, SkippedEntriesSurviveInABackupWhenTheStoreIsWritten) {
    test::TempHome home;
    const std::string original = R"({"kept": {"t": "int", "v": 7}, "odd": {"t": "uuid", "v": "x"}})";
    writeDefaultsFile(home, original);
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.integerValue("kept"), 7);
    // This set is the write that triggers the backup; reading "kept" above does not touch the
    // disk.
    d.set("new", true);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak"), original);
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 2u);
    // The backup is made once: later writes leave it alone.
    d.set("another", 1);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.bak"), original);
}

// Text cut off inside a string does not parse at all, so nothing is loaded and "kept" reads as
// absent; the damaged bytes are still moved to the backup at the first write instead of being
// overwritten, and the store carries on from empty.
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
    // With the umask cleared, nothing narrows the file's mode, so the 0600 checked below is the
    // mode the store sets itself; the umask is put back right after the write so later tests are
    // not affected.
    mode_t saved = ::umask(0);
    UserDefaults::standard().set("k", 1);
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / "defaults.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Invalid UTF-8 is accepted without throwing wherever a string can appear; each bad byte is
// written as U+FFFD, whose UTF-8 form is EF BF BD, so the Latin-1 "Caf\xe9" reads back as "Caf"
// followed by that character.
TEST(DefaultsRecovery, TextThatIsNotUtf8IsStoredWithReplacementCharacters) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    // Latin-1 "Café" and a lone continuation byte, as a value, inside a list and as a key.
    const std::string latin1 = "Caf\xe9";
    EXPECT_NO_THROW(d.set("name", Value(latin1)));
    EXPECT_NO_THROW(d.set("list", Value(ValueList{Value("ok"), Value(std::string("\x80"))})));
    // A key with a bad byte is rewritten the same way, so the stored key itself differs from the
    // one passed to set.
    EXPECT_NO_THROW(d.set("key\xff", Value(1)));
    auto stored = UserDefaults::decode(test::readTextFile(home.path() / "defaults.json"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("name"), Value("Caf\xef\xbf\xbd"));
    EXPECT_EQ(stored->at("list"), Value(ValueList{Value("ok"), Value("\xef\xbf\xbd")}));
    EXPECT_EQ(stored->at("key\xef\xbf\xbd"), Value(1));
}

// The padding alone is kMaxFileBytes long, so the file is over the limit whatever it holds and is
// not parsed: "kept" is absent even though it comes first; the whole file is copied to the backup
// unchanged in length, the backup is private like the store, and the new store holds only "new".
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

TEST(DefaultsRecovery, AStoreNearTheLimitIsWrittenSoTheNextStartReadsItBack) {
    // Many small entries: their encoded form is close to the limit, and indentation alone would pass it.
    ValueDict many;
    // Keys are distinct, so the loop ends with key0 to key27999, exactly 28000 entries.
    for (int i = 0; many.size() < 28000; ++i)
        many["key" + std::to_string(i)] = Value(std::int64_t(i));
    std::string written;
    {
        test::TempHome home;
        UserDefaults::standard().setValues(many);
        written = test::readTextFile(home.path() / "defaults.json");
    }
    // The written file must be large enough for the case to matter (over three quarters of the
    // limit) yet no larger than the limit, or the next start would set it aside as oversized.
    EXPECT_GT(written.size(), UserDefaults::kMaxFileBytes * 3 / 4);
    EXPECT_LE(written.size(), UserDefaults::kMaxFileBytes);
    // The next start, on the same file.
    test::TempHome next;
    std::ofstream(next.path() / "defaults.json") << written;
    auto& d = UserDefaults::standard();
    EXPECT_EQ(d.integerValue("key27999"), 27999);
    // No backup at the next start shows the file was read whole and judged neither oversized nor
    // damaged.
    EXPECT_FALSE(std::filesystem::exists(next.path() / "defaults.json.bak"));
}

TEST(DefaultsRecovery, AChangeThatWouldPassTheLimitIsRefusedAndTheFileKept) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("kept", 7);
    const std::string before = test::readTextFile(home.path() / "defaults.json");
    // The logger writes into this stream while the oversized changes are tried, and goes back to
    // std::cout before the checks.
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    // Refused are both a single value as long as the limit and two half-limit values that pass it
    // only together in one setValues call; the file stays byte for byte as before and neither key
    // is visible in memory.
    d.set("huge", std::string(UserDefaults::kMaxFileBytes, 'x'));
    d.setValues({{"huge", std::string(UserDefaults::kMaxFileBytes / 2, 'x')},
                 {"huger", std::string(UserDefaults::kMaxFileBytes / 2, 'x')}});
    Logger::shared().setOutput(&std::cout);
    EXPECT_NE(log.str().find("that are read back; the change is not stored"), std::string::npos) << log.str();
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json"), before);
    EXPECT_EQ(d.object("huge"), std::nullopt);
    EXPECT_EQ(d.object("huger"), std::nullopt);
    EXPECT_EQ(d.integerValue("kept"), 7);
    // A change that fits is stored as before.
    d.set("small", 1);
    EXPECT_EQ(d.integerValue("small"), 1);
    EXPECT_NE(test::readTextFile(home.path() / "defaults.json"), before);
}

TEST(DefaultsRecovery, AFullStoreStillTakesTheCrashFlagAndTheLastChange) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    // A store at its limit: a bulky list beside small settings, within a few bytes of the limit.
    d.set("mapMode", 2);
    // room is how many bytes are left below the limit once "mapMode" is stored; subtracting the
    // compact encoding of an empty "recentSearches" string entry, leading comma included, leaves a
    // string long enough to fill the file to exactly kMaxFileBytes, as the assertion below checks.
    const std::size_t room = UserDefaults::kMaxFileBytes - test::readTextFile(d.filePath()).size();
    const std::string bulky(room - std::string(R"(,"recentSearches":{"t":"string","v":""})").size(), 'x');
    d.set("recentSearches", bulky);
    const std::string full = test::readTextFile(d.filePath());
    ASSERT_EQ(full.size(), UserDefaults::kMaxFileBytes);
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    // Unlike the previous test, these small changes to a full store are not refused: the store
    // copies the full file to defaults.json.full.bak, drops the bulky "recentSearches" entry, and
    // logs which key gave way.
    d.set("crashed", true);
    d.set("equatorialGridFlag", false);
    Logger::shared().setOutput(&std::cout);
    // Both written; the bulky entry gave way, kept in a copy of the file as it was.
    test::TempHome next;
    std::ofstream(next.path() / "defaults.json") << test::readTextFile(home.path() / "defaults.json");
    EXPECT_EQ(d.boolValue("crashed"), true);
    EXPECT_EQ(d.boolValue("equatorialGridFlag"), false);
    EXPECT_EQ(d.integerValue("mapMode"), 2);
    EXPECT_EQ(d.object("recentSearches"), std::nullopt);
    EXPECT_EQ(test::readTextFile(home.path() / "defaults.json.full.bak"), full);
    EXPECT_NE(log.str().find("The defaults file is full: \"recentSearches\" gave way to the change"),
              std::string::npos)
        << log.str();
}
