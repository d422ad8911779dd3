#pragma once
// One running program per documents folder. The program holds an advisory lock (flock) on "orvella.lock"
// in its documents folder for as long as it runs; the system drops it when the process ends, however it
// ends, so a lock is never left behind by a crash. A second start on the same folder finds it held and
// changes nothing there.

#include <filesystem>
#include <optional>
#include <string>

namespace orvella {

class InstanceLock {
public:
    enum class Outcome {
        acquired,      // this process now holds the folder (or already did)
        heldElsewhere, // another running process holds it
        unavailable,   // the lock file cannot be made or locked (a read-only folder, a link at its name)
    };

    // The lock file's name in the documents folder.
    static constexpr const char* kFileName = "orvella.lock";
    // What a second start says.
    static constexpr const char* kAlreadyRunningMessage = "Orvella is already running with this folder";

    // Takes the lock on `folder` for the rest of the process's life.
    static Outcome acquire(const std::filesystem::path& folder);
    // Whether a process other than this one holds the lock on `folder` now (asks without taking it).
    static bool heldByAnotherProcess(const std::filesystem::path& folder);
    // Gives up the lock this process holds on `folder` (for tests that play two starts in one process).
    static void release(const std::filesystem::path& folder);
};

} // namespace orvella
