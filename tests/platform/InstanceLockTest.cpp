// One run per documents folder, whatever stands at the lock file's name: a second start (a child
// process here) finds the folder held, and a lock file left open to others is made private.

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ForeignLock.h"
#include "TestSupport.h"
#include "platform/InstanceLock.h"

using namespace orvella;

namespace {

namespace fs = std::filesystem;

// What a second process gets from acquire() on `folder` (it gives up what it inherited first).
char acquireInChild(const fs::path& folder) {
    // The pipe carries a single result character from the child; '?' stands for a pipe that could
    // not be made or a child that wrote nothing.
    int answer[2];
    if (::pipe(answer) != 0) return '?';
    const pid_t child = ::fork();
    // In the child, the lock state inherited across fork is released first, so its acquire answers
    // as a separate start would: 'a' acquired, 'h' held elsewhere, 'u' any other outcome; _exit
    // ends the child without running the test process's exit handlers.
    if (child == 0) {
        InstanceLock::release(folder);
        const auto outcome = InstanceLock::acquire(folder);
        const char c = outcome == InstanceLock::Outcome::acquired        ? 'a'
                       : outcome == InstanceLock::Outcome::heldElsewhere ? 'h'
                                                                         : 'u';
        (void)!::write(answer[1], &c, 1);
        ::_exit(0);
    }
    // If the child ends before writing, read returns without data and c stays '?', which fails the
    // caller's comparison; waitpid reaps the child before both pipe ends are closed.
    char c = '?';
    (void)!::read(answer[0], &c, 1);
    ::waitpid(child, nullptr, 0);
    ::close(answer[0]);
    ::close(answer[1]);
    return c;
}

} // namespace

// Whatever is planted at the lock file's name, the parent acquires and a child finds the folder
// held; the link targets are neither created ("nowhere" still absent) nor changed ("notes"
// intact), and after release a child acquires.
TEST(InstanceLock, OneRunPerFolderWhateverStandsAtTheLockFilesName) {
    struct Case {
        const char* what;
        // plant gets the folder to be locked and a sibling folder outside it, where link targets
        // are placed.
        std::function<void(const fs::path& home, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a link to another file",
         [](const fs::path& home, const fs::path& outside) {
             std::ofstream(outside / "notes.txt") << "notes";
             fs::create_symlink(outside / "notes.txt", home / InstanceLock::kFileName);
         }},
        {"a dangling link",
         [](const fs::path& home, const fs::path& outside) {
             fs::create_symlink(outside / "nowhere", home / InstanceLock::kFileName);
         }},
        {"a folder",
         [](const fs::path& home, const fs::path&) { fs::create_directory(home / InstanceLock::kFileName); }},
        {"a named pipe",
         [](const fs::path& home, const fs::path&) {
             // On failure this ASSERT returns only from the lambda, so the loop goes on to acquire
             // with the pipe missing.
             ASSERT_EQ(::mkfifo((home / InstanceLock::kFileName).c_str(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path home = dir.path() / "home", outside = dir.path() / "outside";
        fs::create_directory(home);
        fs::create_directory(outside);
        c.plant(home, outside);
        // acquire must succeed in every case, so an unusable lock file name does not stop the run.
        ASSERT_EQ(InstanceLock::acquire(home), InstanceLock::Outcome::acquired);
        EXPECT_EQ(acquireInChild(home), 'h');
        EXPECT_FALSE(fs::exists(outside / "nowhere"));
        if (fs::exists(outside / "notes.txt")) {
            EXPECT_EQ(test::readTextFile(outside / "notes.txt"), "notes");
        }
        InstanceLock::release(home);
        // Once the first has ended, the next start takes it.
        EXPECT_EQ(acquireInChild(home), 'a');
    }
}

// The lock file starts readable by group and others (0644); after acquire only the owner's read
// and write bits remain.
TEST(InstanceLock, ALockFileOpenToOthersIsMadePrivate) {
    test::TempDir dir;
    const fs::path file = dir.path() / InstanceLock::kFileName;
    std::ofstream(file) << "";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    ASSERT_EQ(InstanceLock::acquire(dir.path()), InstanceLock::Outcome::acquired);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    InstanceLock::release(dir.path());
}

// With fileOnly, another process holds a lock on the lock file alone; otherwise a link sits at the
// file's name and the other process holds a lock on the folder alone. Either lock alone makes
// heldByAnotherProcess true and acquire return heldElsewhere until it is released.
TEST(InstanceLock, ARunThatLocksOnlyTheFileOrOnlyTheFolderIsSeen) {
    for (const bool fileOnly : {true, false}) {
        SCOPED_TRACE(fileOnly ? "the file (an earlier version)" : "the folder (a link at the file's name)");
        test::TempDir dir;
        // The link points at a path that does not exist.
        if (!fileOnly) fs::create_symlink(dir.path() / "elsewhere", dir.path() / InstanceLock::kFileName);
        test::ForeignLock other(fileOnly ? dir.path() / InstanceLock::kFileName : dir.path(),
                                fileOnly ? test::ForeignLock::Kind::file : test::ForeignLock::Kind::folder);
        EXPECT_TRUE(other.held());
        EXPECT_TRUE(InstanceLock::heldByAnotherProcess(dir.path()));
        EXPECT_EQ(InstanceLock::acquire(dir.path()), InstanceLock::Outcome::heldElsewhere);
        other.release();
        EXPECT_FALSE(InstanceLock::heldByAnotherProcess(dir.path()));
        EXPECT_EQ(InstanceLock::acquire(dir.path()), InstanceLock::Outcome::acquired);
        InstanceLock::release(dir.path());
    }
}

// A missing folder can be locked neither way: acquire returns unavailable and fills why with the
// error text of both attempts, folder first; such a folder is also not reported as held by anyone.
TEST(InstanceLock, AFolderThatCannotBeLockedAtAllIsSaidSo) {
    test::TempDir dir;
    std::string why;
    EXPECT_EQ(InstanceLock::acquire(dir.path() / "missing", &why), InstanceLock::Outcome::unavailable);
    EXPECT_EQ(
        why, "the folder (No such file or directory) nor the file (No such file or directory) can be locked");
    EXPECT_FALSE(InstanceLock::heldByAnotherProcess(dir.path() / "missing"));
}
