/*
 * Checks the settings layer built on the defaults store: getters that convert between stored
 * types, the measurement system choice, the app settings file holding a client id, and the crash
 * flag that Settings::read() sets at start and write() or an ordinary quit clears. A crash flag
 * found at start, unless another process holds the instance lock, wipes the store after copying it
 * to a private defaults.json.crashed-<stamp>.bak beside it, and the tests expect four older copies
 * to be kept beside the one just made. Each test runs in its own temporary home and resets the
 * shared style flags and globals it changed, since these outlive the test.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ForeignLock.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/Locale.h"
#include "foundation/Logger.h"
#include "platform/AppSettings.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DefaultsAccess.h"
#include "platform/DispatchQueue.h"
#include "platform/InstanceLock.h"
#include "platform/MeasurementSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {

using test::LogCapture;

// The style flags are process-wide; clearing both and running what the main queue has pending
// keeps one test's styles from reaching the next.
void resetFlags() {
    Styles::setUseRedMode(false);
    Styles::setUseLargeFonts(false);
    manualMainQueue()->runPending();
}

} // namespace

// Unlike the UserDefaults getters, these helpers convert between types: userDefaultsInteger reads
// true as 1, userDefaultsDouble reads 2 as 2.0, and 0.1 comes back as the float nearest 0.1; the
// *ForKey forms fall back to their default wherever the conversion is not exact.
TEST(TypedDefaults, NumbersOnly) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("real", 2.7);
    d.set("text", "1");
    d.set("two", 2);
    d.set("one", 1);
    d.set("yes", true);
    d.set("whole", 4.0);
    d.set("tenth", 0.1);

    EXPECT_EQ(userDefaultsInteger("real"), 2); // a fraction is cut off
    EXPECT_EQ(intForKey("real", 9), 9);        // 2.7 is not an integer
    EXPECT_EQ(intForKey("whole", 9), 4);
    EXPECT_EQ(userDefaultsBool("text"), std::nullopt); // text is never a number
    EXPECT_EQ(userDefaultsInteger("text"), std::nullopt);
    EXPECT_EQ(userDefaultsDouble("text"), std::nullopt);
    EXPECT_EQ(boolForKey("text", true), true);
    EXPECT_EQ(userDefaultsBool("two"), true);
    EXPECT_EQ(boolForKey("two", false), false); // only 0 and 1 are Booleans
    EXPECT_EQ(boolForKey("one", false), true);
    EXPECT_EQ(userDefaultsInteger("yes"), 1);
    EXPECT_EQ(userDefaultsDouble("two"), 2.0);
    EXPECT_EQ(userDefaultsFloat("tenth"), 0.1f);
    EXPECT_EQ(floatForKey("tenth", 5), 0.1f);
    EXPECT_EQ(doubleForKey("two", 5), 2.0);
    EXPECT_EQ(doubleForKey("missing", 5), 5.0);
    EXPECT_EQ(userDefaultsInteger("missing"), std::nullopt);

    setUserDefaultsValue(Value("x"), "k");
    EXPECT_EQ(d.stringValue("k"), "x");
    // Passing nullopt removes the key rather than storing an empty value.
    setUserDefaultsValue(std::nullopt, "k");
    EXPECT_EQ(d.object("k"), std::nullopt);
}

// With nothing stored, the choice is systemDefault and the current system follows the locale
// (metric for de_DE); a stored choice is kept under its name and overrides the locale; an unknown
// name such as "imperial" reads as systemDefault; storing systemDefault removes the key.
TEST(MeasurementSettings, StoredChoiceFollowsTheLocaleWhenAbsent) {
    test::TempHome home;
    MeasurementSettings::install();
    setCurrentLocaleIdentifier("de_DE");
    EXPECT_EQ(MeasurementSettings::storedMeasurementSystem(), MeasurementSystem::systemDefault);
    EXPECT_EQ(currentMeasurementSystem(), MeasurementSystem::metric);
    MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem::usCustomary);
    EXPECT_EQ(UserDefaults::standard().stringValue("measurementSystem"), "usCustomary");
    EXPECT_EQ(currentMeasurementSystem(), MeasurementSystem::usCustomary);
    UserDefaults::standard().set("measurementSystem", "imperial");
    EXPECT_EQ(MeasurementSettings::storedMeasurementSystem(), MeasurementSystem::systemDefault);
    EXPECT_EQ(currentMeasurementSystem(), MeasurementSystem::metric);
    MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem::systemDefault);
    EXPECT_EQ(UserDefaults::standard().object("measurementSystem"), std::nullopt);
    // The locale override and the measurement reader are process-wide, so both are reset before
    // the next test.
    setCurrentLocaleIdentifier(std::nullopt);
    setMeasurementSystemReader(nullptr);
}

// load() on a first start draws a client id and logs it in hex with no warning; saveLater
// schedules one write on the main queue five seconds later: at 4.9 s there is no file, at 5.1 s it
// holds the id as a decimal JSON number.
TEST(AppSettings, FirstStartDrawsAnIdAndWritesItOnceFiveSecondsLater) {
    test::TempHome home;
    LogCapture log;
    AppSettings settings;
    settings.load();
    ASSERT_TRUE(settings.clientId);
    // A first start is ordinary: nothing to warn of.
    EXPECT_EQ(log.count("[warning]"), 0) << log.text();
    // 24 bytes fit the 16 hex digits of any 64-bit id plus the terminating NUL.
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(*settings.clientId));
    EXPECT_NE(log.text().find(std::string("clientId = ") + hex), std::string::npos) << log.text();

    auto* main = manualMainQueue();
    AppSettings::saveLater(settings);
    main->advance(4.9);
    EXPECT_FALSE(std::filesystem::exists(AppSettings::appSettingsURL()));
    main->advance(0.2);
    EXPECT_EQ(test::readTextFile(AppSettings::appSettingsURL()),
              "{\"clientId\":" + std::to_string(*settings.clientId) + "}");
    // One shot: nothing is left to fire.
    std::filesystem::remove(AppSettings::appSettingsURL());
    // With the file removed, 30 more seconds bring no second write.
    main->advance(30);
    EXPECT_FALSE(std::filesystem::exists(AppSettings::appSettingsURL()));
}

TEST(AppSettings, TheFileIsPrivateAndAFailedWriteIsTriedAgain) {
    test::TempHome home;
    const auto path = AppSettings::appSettingsURL();
    // A folder in the way of the file: the first writes fail.
    std::filesystem::create_directories(path);
    auto* main = manualMainQueue();
    AppSettings settings{42};
    // With the umask cleared, the 0600 checked later is the mode the writer sets itself.
    mode_t previous = ::umask(0);
    {
        LogCapture log;
        AppSettings::saveLater(settings);
        // Trace: the write fails at 5 s and a retry is logged for 10 s later; at 15 s it fails
        // again, and once the directory is gone a later retry within the next 20 s succeeds.
        main->advance(5.1);
        EXPECT_EQ(log.count("Could not write the settings file"), 1) << log.text();
        EXPECT_EQ(log.count("Trying to write the settings file again in 10 seconds"), 1) << log.text();
        main->advance(10);
        EXPECT_EQ(log.count("Could not write the settings file"), 2) << log.text();
    }
    std::filesystem::remove(path);
    main->advance(20);
    ::umask(previous);
    EXPECT_EQ(test::readTextFile(path), "{\"clientId\":42}");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Written: nothing more is tried.
    std::filesystem::remove(path);
    // After a successful write nothing more is scheduled, so 600 s later the removed file has not
    // come back.
    main->advance(600);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AppSettings, ClientIdLoggedAtDebugLevelOnly) {
    test::TempHome home;
    std::ostringstream out;
    // With the logger's output on a plain stream at its normal level, ensureClientId writes
    // nothing; under LogCapture the same call's id line appears.
    Logger::shared().setOutput(&out);
    AppSettings s{255};
    s.ensureClientId();
    Logger::shared().setOutput(&std::cerr);
    EXPECT_EQ(out.str(), ""); // the logger runs at info level

    LogCapture log;
    s.ensureClientId();
    // 255 is logged as lowercase hex without leading zeros.
    EXPECT_NE(log.text().find("clientId = ff\n"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("clientId = 00"), std::string::npos);
}

TEST(AppSettings, Decoding) {
    struct Case {
        const char* json;
        bool ok;
        std::optional<std::uint64_t> id;
    };
    // decode accepts any object and ignores other keys, and takes clientId only as a JSON integer
    // from 0 to 18446744073709551615 (2^64-1); a negative, a string, a fraction, 2^64, a
    // non-object or truncated text fails the whole decode, not just the id.
    const Case cases[] = {
        {"{}", true, std::nullopt},
        {"{\"clientId\":18446744073709551615}", true, 18446744073709551615ull},
        {"{\"clientId\":0,\"other\":[1]}", true, 0},
        {"{\"clientId\":-1}", false, std::nullopt},
        {"{\"clientId\":\"12\"}", false, std::nullopt},
        {"{\"clientId\":1.5}", false, std::nullopt},
        {"{\"clientId\":18446744073709551616}", false, std::nullopt},
        {"[1]", false, std::nullopt},
        {"{", false, std::nullopt},
    };
    for (const Case& c : cases) {
        auto d = AppSettings::decode(c.json);
        EXPECT_EQ(d.has_value(), c.ok) << c.json;
        if (d) {
            EXPECT_EQ(d->clientId, c.id) << c.json;
        }
    }
    // An AppSettings without an id encodes as an empty object, with no clientId key at all.
    EXPECT_EQ(AppSettings{}.encode(), "{}");
}

TEST(AppSettings, LargestIdRoundTripsThroughTheFile) {
    test::TempHome home;
    // The largest 64-bit id round trips exactly, so the number is never taken through a double.
    AppSettings s{18446744073709551615ull};
    AppSettings::write(s);
    EXPECT_EQ(test::readTextFile(AppSettings::appSettingsURL()), "{\"clientId\":18446744073709551615}");
    AppSettings loaded;
    loaded.load();
    EXPECT_EQ(loaded.clientId, 18446744073709551615ull);
}

TEST(AppSettings, AnOversizedFileIsNotReadAndKept) {
    test::TempHome home;
    // A readable id after a long run of spaces: no settings file is this large.
    const std::string padded = "{\"clientId\":5" + std::string(200000, ' ') + "}";
    ASSERT_TRUE(writeFileAtomically(AppSettings::appSettingsURL(), padded));
    LogCapture log;
    AppSettings s;
    s.load();
    // The oversized file is not parsed, so load draws a new id instead of 5, and the file is
    // copied to .bak without being changed.
    EXPECT_NE(s.clientId, 5u);
    EXPECT_NE(log.text().find("is larger than 4096 bytes and was not read"), std::string::npos) << log.text();
    EXPECT_EQ(test::readTextFile(AppSettings::appSettingsURL().string() + ".bak"), padded);
}

TEST(AppSettings, BrokenFileIsReplacedWithANewId) {
    test::TempHome home;
    // -5 is valid JSON but not an unsigned id, so decode fails and load draws a new id, logging
    // why.
    writeFileAtomically(AppSettings::appSettingsURL(), "{\"clientId\":-5}");
    LogCapture log;
    AppSettings s;
    s.load();
    EXPECT_TRUE(s.clientId);
    EXPECT_NE(log.text().find("not an unsigned 64-bit integer"), std::string::npos);
    AppSettings::write(s);
    // After write(), the rejected file survives in .bak and the new id reads back.
    EXPECT_EQ(test::readTextFile(AppSettings::appSettingsURL().string() + ".bak"), "{\"clientId\":-5}");
    AppSettings back;
    back.load();
    EXPECT_EQ(back.clientId, s.clientId);
}

TEST(Settings, OldRunCountIsReadButNotWritten) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    // Only the old key "runCount3.0.0" is stored; read() takes the run count from it, leaves
    // soundFlag at its default true, and sets the crash flag for this run.
    d.set("runCount3.0.0", 7);
    Settings::shared().read();
    EXPECT_EQ(runCount, 7);
    EXPECT_TRUE(soundFlag);
    EXPECT_EQ(d.boolValue("crashed"), true);
    // write() stores the count under "runCount", leaves the old key as it was, and clears the
    // crash flag.
    Settings::shared().write();
    EXPECT_EQ(d.integerValue("runCount"), 7);
    EXPECT_EQ(d.integerValue("runCount3.0.0"), 7);
    EXPECT_EQ(d.boolValue("crashed"), false);
    resetFlags();
}

// A crash flag found by read() clears every stored setting, the globals fall back to their
// defaults (sound on, red mode off), and the flag is set again for the new run.
TEST(Settings, CrashFlagWipesTheStore) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("crashed", true);
    d.set("soundFlag", false);
    d.set("redModeFlag", true);
    d.set("mapMode", 2);
    LogCapture log;
    Settings::shared().read();
    EXPECT_NE(log.text().find("Crashed, clearing settings"), std::string::npos);
    EXPECT_EQ(d.object("mapMode"), std::nullopt);
    EXPECT_EQ(d.object("soundFlag"), std::nullopt);
    EXPECT_EQ(d.boolValue("crashed"), true);
    EXPECT_TRUE(soundFlag);
    EXPECT_FALSE(Styles::useRedMode());
    resetFlags();
}

// The crash-flag files beside the defaults store, oldest first.
static std::vector<std::filesystem::path> crashBackups(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("defaults.json.crashed-", 0) == 0)
            found.push_back(entry.path());
    // The sort is by full path, so copies from one second do not sort by creation: "-10" comes
    // before "-2", and "-1" before the unnumbered name, because '-' sorts below '.'.
    std::sort(found.begin(), found.end());
    return found;
}

// The copy lies beside the store, ends in .bak, is private to the user, is named in the log, and
// holds every value as it was, the crash flag included.
TEST(Settings, CrashWipeKeepsACopyOfTheOldValues) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("crashed", true);
    d.set("soundFlag", false);
    d.set("mapMode", 2);
    LogCapture log;
    Settings::shared().read();
    EXPECT_EQ(d.object("mapMode"), std::nullopt);

    const auto backups = crashBackups(d.filePath().parent_path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].parent_path(), d.filePath().parent_path());
    EXPECT_EQ(backups[0].extension(), ".bak");
    EXPECT_NE(log.text().find("The settings before the crash were kept as " + backups[0].string()),
              std::string::npos);
    EXPECT_EQ(std::filesystem::status(backups[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto text = readFile(backups[0]);
    ASSERT_TRUE(text);
    auto old = UserDefaults::decode(*text);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->at("mapMode"), Value(std::int64_t(2)));
    EXPECT_EQ(old->at("soundFlag"), Value(false));
    EXPECT_EQ(old->at("crashed"), Value(true));
    resetFlags();
}

// A crash copy with this recorded time, holding a setting that names it.
static void plantCrashCopy(const std::filesystem::path& folder, const std::string& stamp) {
    // Each planted copy holds only a "planted" entry naming its own stamp, so the survivors can be
    // told apart afterwards.
    ASSERT_TRUE(writeFileAtomically(folder / ("defaults.json.crashed-" + stamp + ".bak"),
                                    UserDefaults::encode({{"planted", Value(stamp)}}),
                                    FileAccess::privateToUser));
}

// The copy the last read() named in its log.
static std::filesystem::path namedCopy(const LogCapture& log) {
    const std::string mark = "The settings before the crash were kept as ";
    const std::string text = log.text();
    // The last occurrence of the message is used, and the path runs to the end of that line; with
    // no newline after it, find returns npos and substr takes the rest of the text; with no
    // message the path is empty.
    const auto at = text.rfind(mark);
    if (at == std::string::npos) return {};
    return text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
}

// In every case the copy made now stays, plus four planted ones: with all stamps in the past the
// oldest goes; with all in the future the two earliest go; future stamps go before real ones,
// earliest first (2099-01 to 03); within one second the unnumbered copy is the oldest and numbers
// compare as numbers, so "-10" is newer than "-3".
TEST(Settings, CrashCopiesKeepTheOneJustMadeAndTheNewestByRecordedTime) {
    struct Case {
        const char* what;
        std::vector<std::string> planted;
        std::vector<std::string> kept; // of the planted ones
    };
    const std::vector<Case> cases = {
        {"older copies",
         {"20200101T000000Z", "20200102T000000Z", "20200103T000000Z", "20200104T000000Z", "20200105T000000Z"},
         {"20200102T000000Z", "20200103T000000Z", "20200104T000000Z", "20200105T000000Z"}},
        // Made while the clock was set ahead: the copy made now still stays.
        {"a clock once set ahead",
         {"20990101T000000Z", "20990102T000000Z", "20990103T000000Z", "20990104T000000Z", "20990105T000000Z",
          "20990106T000000Z"},
         {"20990103T000000Z", "20990104T000000Z", "20990105T000000Z", "20990106T000000Z"}},
        // Beside copies stamped in the future, the real ones stay: those go first.
        {"future stamps beside real copies",
         {"20200101T000000Z", "20200102T000000Z", "20990101T000000Z", "20990102T000000Z", "20990103T000000Z",
          "20990104T000000Z", "20990105T000000Z"},
         {"20200101T000000Z", "20200102T000000Z", "20990104T000000Z", "20990105T000000Z"}},
        // Two in one second: the numbered one is the later.
        {"copies in one second",
         {"20200101T000000Z-1", "20200101T000000Z", "20200101T000000Z-2", "20200101T000000Z-3",
          "20200101T000000Z-10"},
         {"20200101T000000Z-2", "20200101T000000Z-3", "20200101T000000Z-10", "20200101T000000Z-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        auto& d = UserDefaults::standard();
        d.set("mapMode", 2);
        d.set("crashed", true);
        const auto folder = d.filePath().parent_path();
        for (const auto& stamp : c.planted)
            plantCrashCopy(folder, stamp);
        LogCapture log;
        Settings::shared().read();
        const auto made = namedCopy(log);
        ASSERT_FALSE(made.empty()) << log.text();
        ASSERT_TRUE(std::filesystem::exists(made));
        // The copy just made holds the store as it was before the wipe, with mapMode 2.
        EXPECT_EQ(UserDefaults::decode(*readFile(made))->at("mapMode"), Value(std::int64_t(2)));
        std::vector<std::string> kept;
        for (const auto& copy : crashBackups(folder))
            if (copy != made)
                kept.push_back(*UserDefaults::decode(*readFile(copy))->at("planted").asString());
        std::vector<std::string> expected = c.kept;
        std::sort(kept.begin(), kept.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
        resetFlags();
    }
}

TEST(Settings, RepeatedCrashesKeepTheLastGoodSettings) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("mapMode", 2);
    d.set("soundFlag", false);
    // A read followed by a write is one whole run, after which the store holds mapMode 2 and
    // soundFlag false.
    Settings::shared().read();
    Settings::shared().write(); // a whole run
    // Seven runs that end without saving, each setting something after the wipe (a first-run answer).
    for (int crash = 0; crash < 7; ++crash) {
        Settings::shared().read();
        d.set("locationAuthorizationStatus", 4);
    }
    // After seven crashes in a row, each store holding only what was set after its wipe, there is
    // still a single copy, and it holds the last good settings.
    const auto copies = crashBackups(d.filePath().parent_path());
    ASSERT_EQ(copies.size(), 1u);
    auto kept = UserDefaults::decode(*readFile(copies[0]));
    EXPECT_EQ(kept->at("mapMode"), Value(std::int64_t(2)));
    EXPECT_EQ(kept->at("soundFlag"), Value(false));
    EXPECT_EQ(d.object("mapMode"), std::nullopt);

    // After a whole run, the settings of that run are the ones a next crash keeps.
    Settings::shared().write();
    Settings::shared().read();
    d.set("mapMode", 3);
    LogCapture log;
    Settings::shared().read();
    // After another whole run the next crash makes a second copy, and the one named in the log
    // holds that run's mapMode 3.
    ASSERT_EQ(crashBackups(d.filePath().parent_path()).size(), 2u);
    EXPECT_EQ(UserDefaults::decode(*readFile(namedCopy(log)))->at("mapMode"), Value(std::int64_t(3)));
    resetFlags();
}

// A store holding only the crash flag yields no copy; a store identical to the newest copy yields
// no new one, and the log names that existing copy instead.
TEST(Settings, NoCrashCopyOfAStoreWithoutSettingsOrOfOneAlreadyCopied) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    const auto folder = d.filePath().parent_path();
    // Only the flag: nothing to keep.
    d.set("crashed", true);
    Settings::shared().read();
    EXPECT_TRUE(crashBackups(folder).empty());
    // A store its last wipe could not write (a full disk) is still the one the newest copy holds.
    d.set("mapMode", 2);
    // The copy is taken after the wipe and the new mapMode, so it matches exactly what the next
    // read() finds.
    ASSERT_TRUE(copyFileAtomically(d.filePath(), folder / "defaults.json.crashed-20200101T000000Z.bak",
                                   FileAccess::privateToUser));
    LogCapture log;
    Settings::shared().read();
    EXPECT_EQ(crashBackups(folder).size(), 1u);
    EXPECT_EQ(namedCopy(log), folder / "defaults.json.crashed-20200101T000000Z.bak");
    resetFlags();
}

TEST(Settings, TheCrashFlagOfARunningProgramIsNotACrash) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("mapMode", 2);
    d.set("crashed", true);
    // Another process holds the folder, as a running program does.
    test::ForeignLock other(home.path() / InstanceLock::kFileName, test::ForeignLock::Kind::file);
    ASSERT_TRUE(other.held());
    LogCapture log;
    Settings::shared().read();
    EXPECT_EQ(log.count("Crashed"), 0);
    EXPECT_EQ(d.integerValue("mapMode"), 2);
    EXPECT_TRUE(crashBackups(home.path()).empty());
    other.release();
    // Once it has ended, the same flag is a crash.
    d.set("crashed", true);
    Settings::shared().read();
    EXPECT_EQ(d.object("mapMode"), std::nullopt);
    resetFlags();
}

TEST(Settings, OrdinaryQuitClearsTheCrashFlag) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("mapMode", 2);
    Settings::shared().read();
    // read() sets the flag for the running program; applicationWillTerminate clears it, and so
    // does applicationWillResignActive after the next read sets it again.
    EXPECT_EQ(d.boolValue("crashed"), true);
    NotificationCenter::shared().post(applicationWillTerminate);
    EXPECT_EQ(d.boolValue("crashed"), false);
    // The next start finds no crash and keeps the settings.
    Settings::shared().read();
    EXPECT_EQ(d.integerValue("mapMode"), 2);
    NotificationCenter::shared().post(applicationWillResignActive);
    EXPECT_EQ(d.boolValue("crashed"), false);
    resetFlags();
}

TEST(Settings, ExitWithoutTerminateStillSaves) {
    test::TempHome home;
    // A child process that reads the settings and returns from main without any notification.
    EXPECT_EXIT(
        {
            Settings::shared().read();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(UserDefaults::standard().boolValue("crashed"), false);
}

TEST(Settings, FlagsAndStylesAreApplied) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("soundFlag", false);
    d.set("runCount", 12);
    d.set("redModeFlag", true);
    d.set("useLargeFonts", true);
    d.set("filterCatalog", 5);
    // read() applies the stored values to the globals and styles; the style change takes effect
    // once the main queue runs: red mode style, large fonts giving a 1.5 multiplier and 24 point
    // star labels.
    Settings::shared().read();
    manualMainQueue()->runPending();
    EXPECT_FALSE(soundFlag);
    EXPECT_EQ(runCount, 12);
    EXPECT_TRUE(Styles::useRedMode());
    EXPECT_EQ(currentStyle().name, "redMode");
    EXPECT_EQ(Styles::fontMultiplier(), 1.5);
    EXPECT_EQ(Styles::starLabelStyle().font->pointSize, 24);
    EXPECT_EQ(filterCatalog, "5"); // a stored number reads as its text
    Settings::shared().write();
    d.set("filterCatalog", "NGC");
    Settings::shared().read();
    EXPECT_EQ(filterCatalog, "NGC");
    // Resetting filterCatalog and writing removes its key, while the other settings written stay.
    filterCatalog.reset();
    Settings::shared().write();
    EXPECT_EQ(d.object("filterCatalog"), std::nullopt);
    EXPECT_EQ(d.boolValue("redModeFlag"), true);
    soundFlag = true;
    runCount = 0;
    resetFlags();
}

TEST(Settings, ScreenshotModeEmptiesTheStore) {
    test::TempHome home;
    auto& d = UserDefaults::standard();
    d.set("redModeFlag", true);
    d.set("useLargeFonts", true);
    d.set("runCount", 3);
    // SCREENSHOTS counts even when set to an empty string; it is unset at once so later tests are
    // not affected.
    setenv("SCREENSHOTS", "", 1);
    Settings::shared().read();
    unsetenv("SCREENSHOTS");
    EXPECT_TRUE(screenshotMode);
    // In screenshot mode read() still loads runCount into the global, but empties the store, sets
    // no crash flag and applies no stored styles.
    EXPECT_EQ(runCount, 3);
    EXPECT_EQ(d.object("crashed"), std::nullopt);
    EXPECT_EQ(d.object("runCount"), std::nullopt);
    EXPECT_FALSE(Styles::useRedMode());
    EXPECT_FALSE(Styles::useLargeFonts());
    screenshotMode = false;
    runCount = 0;
    resetFlags();
}
