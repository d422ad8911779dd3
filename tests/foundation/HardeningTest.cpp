// Bad input in the foundation's readers and files: deep nesting, NUL characters, unrepresentable dates,
// private file modes and the leftovers of interrupted writes.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"
#include "foundation/PropertyList.h"

using namespace orvella;

namespace {

std::string nested(const std::string& open, const std::string& close, int levels,
                   const std::string& inner = "") {
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < levels; ++i)
        s += close;
    return s;
}

// The logger's lines while it lives.
class CapturedLog {
public:
    CapturedLog() { Logger::shared().setOutput(&out_); }
    ~CapturedLog() { Logger::shared().setOutput(&std::cerr); }
    std::string text() const { return out_.str(); }
    bool contains(const std::string& needle) const { return out_.str().find(needle) != std::string::npos; }

private:
    std::ostringstream out_;
};

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

} // namespace

TEST(JsonDepth, DeepDocumentsAreRefusedNotOverflowingTheStack) {
    EXPECT_FALSE(parseJson(nested("[", "]", 50000)));
    EXPECT_FALSE(parseJson(nested("{\"a\":", "}", 50000, "1")));
    EXPECT_FALSE(parseJson(std::string(50000, '['))); // unbalanced, as an attacker sends it
    EXPECT_TRUE(parseJsonDocument(nested("[", "]", 50000)).is_discarded());

    EXPECT_TRUE(parseJson(nested("[", "]", kMaxJsonDepth)));
    EXPECT_FALSE(parseJson(nested("[", "]", kMaxJsonDepth + 1)));
    // Brackets inside strings are text, not nesting.
    auto v = parseJson("[\"" + std::string(2000, '[') + "\\\"[\"]");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->list()->at(0).asString(), std::string(2000, '[') + "\"[");
}

TEST(JsonDepth, ConversionsOfDeepValuesThrow) {
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 0; i < kMaxJsonDepth; ++i)
        deep = nlohmann::json::array({deep});
    EXPECT_THROW(valueFromJson(deep), std::runtime_error);

    Value v = ValueList{};
    for (int i = 0; i < kMaxJsonDepth; ++i)
        v = Value(ValueList{v});
    EXPECT_THROW(jsonFromValue(v), std::runtime_error);
}

TEST(PropertyListLimits, DeepListsAreRefused) {
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    EXPECT_FALSE(parsePropertyList(xmlHead + nested("<array>", "</array>", 50000) + "</plist>"));
    EXPECT_FALSE(parsePropertyList(test::deepBinaryPropertyList(5000)));
    EXPECT_TRUE(
        parsePropertyList(xmlHead + nested("<array>", "</array>", kMaxPropertyListDepth) + "</plist>"));
    EXPECT_TRUE(parsePropertyList(test::deepBinaryPropertyList(kMaxPropertyListDepth)));
    EXPECT_FALSE(parsePropertyList(test::deepBinaryPropertyList(kMaxPropertyListDepth + 1)));
    // Empty arrays written as <array/> do not open a level.
    EXPECT_TRUE(parsePropertyList(xmlHead + "<array>" + std::string(5000, ' ') + "<array/></array></plist>"));
}

// A binary property list of `levels` arrays in which each array names the next one twice (the last one
// empty): small on disk, 2^levels nodes once unfolded.
std::string doublingBinaryPropertyList(std::uint8_t levels, bool lastNamesFirst = false) {
    std::string out = "bplist00";
    std::vector<std::uint8_t> offsets;
    for (std::uint8_t i = 0; i < levels; ++i) {
        offsets.push_back(std::uint8_t(out.size()));
        if (i + 1 < levels) {
            out += char(0xA2);
            out += char(i + 1);
            out += char(i + 1);
        } else if (lastNamesFirst) {
            out += char(0xA1);
            out += char(0);
        } else {
            out += char(0xA0);
        }
    }
    std::uint64_t table = out.size();
    for (std::uint8_t o : offsets)
        out += char(o);
    out += std::string(6, '\0');
    out += char(1); // offset size
    out += char(1); // reference size
    for (std::uint64_t v : {std::uint64_t(levels), std::uint64_t(0), table})
        for (int b = 7; b >= 0; --b)
            out += char((v >> (8 * b)) & 0xff);
    return out;
}

TEST(PropertyListLimits, DeepBinaryListsAreRefusedBeforeTheLibraryRecurses) {
    // 200,000 levels overflowed an 8 MiB stack inside libplist, at every start when written as
    // Location.plist.
    CapturedLog log;
    EXPECT_FALSE(parsePropertyList(test::deepBinaryPropertyList(200000)));
    EXPECT_TRUE(log.contains("Refusing a property list: nested deeper than 512 levels")) << log.text();
}

TEST(PropertyListLimits, SharedAndCyclicBinaryObjectsAreRefused) {
    CapturedLog log;
    // Forty levels that each name the next twice: 2^40 nodes once libplist copied every reference.
    EXPECT_FALSE(parsePropertyList(doublingBinaryPropertyList(40)));
    EXPECT_TRUE(log.contains("Refusing a property list: unfolds into more than 4194304 objects"))
        << log.text();
    EXPECT_FALSE(parsePropertyList(doublingBinaryPropertyList(3, true)));
    EXPECT_TRUE(log.contains("Refusing a property list: an object holds itself")) << log.text();
    // A few shared levels are read, each reference as its own copy.
    auto small = parsePropertyList(doublingBinaryPropertyList(4));
    ASSERT_TRUE(small);
    EXPECT_EQ(toJson(*small), "[[[[],[]],[[],[]]],[[[],[]],[[],[]]]]");
}

TEST(PropertyListLimits, NulCharactersInTextsAreRefused) {
    // {"é\0b": "x"} and {"latitude": "é\0b"} as binary lists (UTF-16 texts), {"a": "x\0y"} as XML.
    const unsigned char nulKey[] = {0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd1, 0x01, 0x02,
                                    0x63, 0x00, 0xe9, 0x00, 0x00, 0x00, 0x62, 0x51, 0x78, 0x08, 0x0b,
                                    0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14};
    std::string bytes(reinterpret_cast<const char*>(nulKey), sizeof nulKey);
    EXPECT_FALSE(parsePropertyList(bytes));

    EXPECT_FALSE(parsePropertyList("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                   "<key>a</key><string>x" +
                                   std::string(1, '\0') + "y</string></dict></plist>"));
    // Text without NUL still reads, accents and all.
    auto fine = parsePropertyList(propertyListBinary(Value(ValueDict{{"\xc3\xa9t\xc3\xa9", "\xc3\xa9"}})));
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->find("\xc3\xa9t\xc3\xa9")->asString(), "\xc3\xa9");
}

TEST(PropertyListLimits, DatesOutsideThe32BitRangeAreRefused) {
    // {"d": <date 1e300>} as a binary list.
    const unsigned char farDate[] = {0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd1, 0x01, 0x02, 0x51,
                                     0x64, 0x33, 0x7e, 0x37, 0xe4, 0x3c, 0x88, 0x00, 0x75, 0x9c, 0x08, 0x0b,
                                     0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16};
    EXPECT_FALSE(parsePropertyList(std::string(reinterpret_cast<const char*>(farDate), sizeof farDate)));

    for (double seconds : {1e300, -1e300, 3e9, std::numeric_limits<double>::quiet_NaN()}) {
        Value v(ValueDict{{"d", Date{seconds}}});
        EXPECT_THROW(propertyListXml(v), std::runtime_error) << seconds;
        EXPECT_THROW(propertyListBinary(v), std::runtime_error) << seconds;
    }
    test::TempDir dir;
    EXPECT_FALSE(writePropertyListFile(dir.path() / "d.plist", Value(ValueDict{{"d", Date{1e300}}})));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "d.plist"));
    auto back = parsePropertyList(propertyListBinary(Value(ValueDict{{"d", Date{2e9}}})));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->find("d")->asDate()->secondsSinceReferenceDate, 2e9);
}

TEST(FileModes, PrivateFilesAreReadableByTheOwnerOnlyWhateverTheUmask) {
    test::TempDir dir;
    {
        Umask open(0);
        EXPECT_TRUE(writeFileAtomically(dir.path() / "private", "p", FileAccess::privateToUser));
        EXPECT_TRUE(writeFileAtomically(dir.path() / "shared", "s"));
        EXPECT_TRUE(writePropertyListFile(dir.path() / "p.plist", Value(ValueDict{{"a", 1}}),
                                          FileAccess::privateToUser));
    }
    EXPECT_EQ(modeOf(dir.path() / "private"), 0600u);
    EXPECT_EQ(modeOf(dir.path() / "p.plist"), 0600u);
    EXPECT_EQ(modeOf(dir.path() / "shared"), 0644u);
    {
        Umask closed(077);
        // Replacing a shared file with a private one narrows it, and the other way round.
        EXPECT_TRUE(writeFileAtomically(dir.path() / "shared", "now private", FileAccess::privateToUser));
        EXPECT_TRUE(writeFileAtomically(dir.path() / "private", "now shared"));
    }
    EXPECT_EQ(modeOf(dir.path() / "shared"), 0600u);
    EXPECT_EQ(modeOf(dir.path() / "private"), 0644u);
}

TEST(InterruptedWrites, OnlyTheTemporariesOfTheProgramsOwnFilesGo) {
    test::TempDir dir;
    const auto& home = dir.path();
    for (const char* folder : {"orvella", "Calendar", "sub"})
        std::filesystem::create_directory(home / folder);
    auto make = [&](const std::string& name) { std::ofstream(home / name) << "x"; };
    // Left by writes of the program's own files, however fresh.
    const std::set<std::filesystem::path> leftovers = {
        home / "defaults.json.tmp-a1B2c3",
        home / "defaults.json.crashed-20240101T000000Z-1.bak.tmp-Cr4sh1",
        home / "bookmarks.plist.bak.tmp-Bk0001",
        home / "constellations_vintor.plist.tmp-Pl4ce1",
        home / "exoplanets.db.tmp-Ex0001",
        home / "orvella/settings.json.tmp-XyZ789",
        home / "Calendar/20240101T000000Z-12-0.ics.tmp-Qw3rty",
    };
    for (const auto& path : leftovers)
        std::ofstream(path) << "half";
    // Anything else: the user's files named like temporaries, other suffixes, the program's names in a
    // folder that is not where it writes them, a link, and (as root) a file of another user's.
    const std::vector<std::string> kept = {
        "notes.tmp-Ab12Cd",
        "x.tmp-XXXXXX",
        "notes.tmp-ab",
        "comets.json.tmp-ab_c",
        "moons.json.tmp-Ab12Cd.old",
        "sub/defaults.json.tmp-abcdef",
        "orvella/notes.tmp-Ab12Cd",
        "Calendar/notes.txt.tmp-Ab12Cd",
        "settings.json.tmp-Ab12Cd",
        "defaults.json",
        "target",
    };
    for (const auto& name : kept)
        make(name);
    std::filesystem::create_symlink(home / "target", home / "bookmarks.plist.tmp-Lnk123");
    make("Location.plist.tmp-Oth123");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::lchown((home / "Location.plist.tmp-Oth123").c_str(), 65534, 65534), 0);
    }

    const auto removed = removeInterruptedDocumentsWrites(home);
    std::set<std::filesystem::path> expected = leftovers;
    if (!asRoot) expected.insert(home / "Location.plist.tmp-Oth123");
    std::set<std::filesystem::path> normalised;
    for (const auto& path : removed)
        normalised.insert(path.lexically_normal());
    EXPECT_EQ(normalised, expected);
    for (const auto& path : expected)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(home / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(home / "bookmarks.plist.tmp-Lnk123"));
    EXPECT_EQ(test::readTextFile(home / "target"), "x");
}
