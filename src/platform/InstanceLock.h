#pragma once
// One running program per documents folder. The program holds two advisory locks (flock) for as long as
// it runs: one on the folder itself, which nothing at a file name can defeat, and one on "orvella.lock"
// in it, which earlier versions took and still look at. The system drops both when the process ends,
// however it ends, so a lock is never left behind by a crash. A second start on the same folder finds
// one of them held and changes nothing there.
//
// Whatever stands at "orvella.lock" (a link, a folder, a file this user cannot write), the folder's own
// lock still keeps runs apart; the file is used when it is a regular file that can be opened, never
// through a link, and made 0600 when this user owns it, so nobody else can open it to hold it.

#include <filesystem>
#include <optional>
#include <string>

namespace orvella {

class InstanceLock {
public:
    enum class Outcome {
        acquired,      // this process now holds the folder (or already did)
        heldElsewhere, // another running process holds it
        unavailable,   // neither the folder nor its lock file can be locked (an unreadable folder)
    };

    // The lock file's name in the documents folder.
    static constexpr const char* kFileName = "orvella.lock";
    // What a second start says.
    static constexpr const char* kAlreadyRunningMessage = "Orvella is already running with this folder";

    // Takes the lock on `folder` for the rest of the process's life. With `unavailable`, `why` (when
    // given) says what failed.
    static Outcome acquire(const std::filesystem::path& folder, std::string* why = nullptr);
    // Whether a process other than this one holds the lock on `folder` now (asks without taking it).
    static bool heldByAnotherProcess(const std::filesystem::path& folder);
    // Gives up the lock this process holds on `folder` (for tests that play two starts in one process).
    static void release(const std::filesystem::path& folder);
};

} // namespace orvella
