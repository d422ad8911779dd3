// The writers never write through a link planted at a file's name and change modes only on what they
// made; the bounded reader stops at its limit and never waits on a pipe.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "foundation/FileUtil.h"

using namespace orvella;
namespace fs = std::filesystem;

namespace {

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// A file outside the folder the program writes to, open to all, and a link to it planted in that folder.
struct PlantedLink {
    fs::path target;
    fs::path link;
    PlantedLink(const test::TempDir& dir, const std::string& name) {
        fs::create_directory(dir.path() / "elsewhere");
        fs::create_directory(dir.path() / "home");
        target = dir.path() / "elsewhere" / "victim";
        std::ofstream(target) << "not yours";
        ::chmod(target.c_str(), 0644);
        link = dir.path() / "home" / name;
        fs::create_symlink(target, link);
    }
    void expectUntouched() const {
        EXPECT_EQ(test::readTextFile(target), "not yours");
        EXPECT_EQ(modeOf(target), 0644u);
    }
};

} // namespace

TEST(SafeWrites, ALinkAtTheNameIsReplacedNotWrittenThrough) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path& to, const fs::path& home)> write;
    };
    const std::vector<Case> cases = {
        {"write", [](const fs::path& to,
                     const fs::path&) { return writeFileAtomically(to, "new", FileAccess::privateToUser); }},
        {"copy",
         [](const fs::path& to, const fs::path& home) {
             std::ofstream(home / "source") << "new";
             return copyFileAtomically(home / "source", to, FileAccess::privateToUser);
         }},
        {"move aside",
         [](const fs::path& to, const fs::path& home) {
             // The backup's name holds the link: the moved store replaces it.
             std::ofstream(home / "store") << "new";
             fs::path expected = home / "store";
             expected += ".bak";
             return moveAsideAsBackup(home / "store") == expected && to == expected;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        PlantedLink planted(dir, "store.bak");
        ASSERT_TRUE(c.write(planted.link, dir.path() / "home"));
        planted.expectUntouched();
        EXPECT_FALSE(fs::is_symlink(planted.link));
        EXPECT_EQ(test::readTextFile(planted.link), "new");
        EXPECT_EQ(modeOf(planted.link), 0600u);
    }
}

TEST(SafeWrites, AStoreThatIsALinkIsMovedAsideWithItsTargetUntouched) {
    test::TempDir dir;
    PlantedLink planted(dir, "Location.plist");
    auto backup = moveAsideAsBackup(planted.link);
    ASSERT_TRUE(backup);
    EXPECT_TRUE(fs::is_symlink(*backup));
    planted.expectUntouched();
}

TEST(SafeWrites, AFailedCopyLeavesNothingBehind) {
    test::TempDir dir;
    // A folder is not a file to copy; a missing file neither: no empty copy, no temporary.
    fs::create_directory(dir.path() / "folder");
    EXPECT_FALSE(copyFileAtomically(dir.path() / "folder", dir.path() / "copy"));
    EXPECT_FALSE(copyFileAtomically(dir.path() / "missing", dir.path() / "copy"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(BoundedRead, StopsAtTheLimitAndWaitsOnNoPipe) {
    test::TempDir dir;
    std::ofstream(dir.path() / "ten") << "0123456789";
    ::mkfifo((dir.path() / "pipe").c_str(), 0600);
    struct Case {
        const char* name;
        std::uintmax_t limit;
        std::optional<std::string> bytes;
        bool tooLarge;
    };
    const std::vector<Case> cases = {
        {"ten", 10, "0123456789", false},     {"ten", 9, std::nullopt, true},
        {"missing", 10, std::nullopt, false}, {"pipe", 10, std::nullopt, false},
        {".", 10, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " up to " + std::to_string(c.limit));
        auto read = readFileUpTo(dir.path() / c.name, c.limit);
        EXPECT_EQ(read.bytes, c.bytes);
        EXPECT_EQ(read.tooLarge, c.tooLarge);
    }
}
