#pragma once
// Whole-file reads and atomic writes. Every file the program writes goes through the writers here: the
// bytes go to a new temporary file beside the target (created exclusively, never through a link, mode
// 0600), which is then renamed over the target; a link planted at the target's name is replaced, never
// followed. Modes are changed only on files the program made.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

// The whole file, or nothing when it cannot be read. It is read in parts of a mebibyte with an
// interruption point after each (foundation/Interruption.h): under an InterruptionScope whose work is no
// longer wanted, the read is given up with WorkInterrupted.
std::optional<std::string> readFile(const std::filesystem::path& path);

// The file read whole when it holds at most `maxBytes`: `tooLarge` is set (and nothing read beyond the
// limit) when it holds more; `bytes` is empty when there is no regular file or it cannot be read. A
// named pipe or device is not read (nor waited on).
struct BoundedRead {
    std::optional<std::string> bytes;
    bool tooLarge = false;
};
BoundedRead readFileUpTo(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Who may read a written file: everyone (0644), or only its owner (0600) for files holding the user's
// private data (place, settings, reminders, bookmarks). The mode is set whatever the umask.
enum class FileAccess { shared, privateToUser };

// Writes the bytes to a temporary file beside `path` (named `path` + ".tmp-XXXXXX", opened with
// O_CREAT|O_EXCL|O_NOFOLLOW, 0600), flushes it to disk, renames it over `path` and flushes the folder, so
// a reader sees the old file or the new one, never a partial one, also after a power cut. Creates missing
// parent folders (0700 for a private file). Returns false (and leaves any old file in place, and no
// temporary) when any step fails. The bytes are written as StagedWrite writes them: under an
// InterruptionScope whose work is no longer wanted, the write is given up with WorkInterrupted, the old
// file left whole and the temporary removed.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         FileAccess access = FileAccess::shared);

// writeFileAtomically in two halves, for a write prepared on a background thread and put in place on
// another: write() writes the bytes to the temporary beside `path` in parts of a mebibyte with an
// interruption point after each (foundation/Interruption.h), gives it its mode and flushes it; commit()
// renames it over `path` and flushes the folder. A write given up at an interruption point (write()
// throws WorkInterrupted), or never committed (the StagedWrite destroyed), leaves the old file whole and
// removes its temporary.
class StagedWrite {
public:
    // Nothing, with no temporary left, when a step fails.
    static std::unique_ptr<StagedWrite> write(const std::filesystem::path& path, std::string_view bytes,
                                              FileAccess access = FileAccess::shared);
    ~StagedWrite();
    StagedWrite(const StagedWrite&) = delete;
    StagedWrite& operator=(const StagedWrite&) = delete;
    // False (the temporary removed, the old file in place) when the rename fails or it was done before.
    bool commit();
    const std::filesystem::path& path() const { return path_; }

private:
    StagedWrite(std::filesystem::path path, std::string temporary)
        : path_(std::move(path)), temporary_(std::move(temporary)) {}
    std::filesystem::path path_;
    std::string temporary_; // empty once committed or removed
};

// Copies the regular file `from` to `to` as writeFileAtomically writes (streamed, so a large file is not
// held in memory). False, with nothing left at `to`'s name that was not there before, when it fails.
bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        FileAccess access = FileAccess::shared);

// Moves a store that could not be read whole out of the way, to `path` + ".bak" (replacing an older
// backup), readable by its owner only (a link is moved as it is, its target untouched), so the next write of
// the store cannot lose what was not read. The backup's path, or nothing (with the file left where it was)
// when it could not be moved.
std::optional<std::filesystem::path> moveAsideAsBackup(const std::filesystem::path& path);

// Size in bytes of a regular file; nothing when there is none or it cannot be read.
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path);

// The file whose write left a temporary of this name (the name without the ".tmp-" and six letters or
// digits the writers above add), or nothing when the writers give no temporary such a name.
std::optional<std::string> interruptedWriteTarget(const std::string& name);

// Removes the temporary files that writes interrupted by a crash, a kill or a power cut left in `folder`
// (not its subfolders) beside the files `isWritten` accepts by name: a temporary of another file, the
// user's own "notes.tmp-Ab12Cd", stays. Only this user's regular files go (never a link of such a name,
// nor what it points at). Only for a caller that holds the folder, so that no other run writes there,
// before it writes anything itself: a write in progress would lose its file. The paths removed.
std::vector<std::filesystem::path>
removeInterruptedWrites(const std::filesystem::path& folder,
                        const std::function<bool(const std::string& fileName)>& isWritten);

} // namespace orvella
