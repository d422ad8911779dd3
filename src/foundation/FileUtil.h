#pragma once
// Whole-file reads and atomic writes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Who may read a written file: everyone (0644), or only its owner (0600) for files holding the user's
// private data (place, settings, reminders, bookmarks). The mode is set whatever the umask.
enum class FileAccess { shared, privateToUser };

// Writes the bytes to a temporary file beside `path` (named `path` + ".tmp-XXXXXX"), flushes it to disk,
// renames it over `path` and flushes the folder, so a reader sees the old file or the new one, never a
// partial one, also after a power cut. Creates missing parent folders (0700 for a private file). Returns
// false (and leaves any old file in place) when any step fails.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         FileAccess access = FileAccess::shared);

// Moves a store that could not be read whole out of the way, to `path` + ".bak" (replacing an older
// backup), readable by its owner only, so the next write of the store cannot lose what was not read. The
// backup's path, or nothing (with the file left where it was) when it could not be moved.
std::optional<std::filesystem::path> moveAsideAsBackup(const std::filesystem::path& path);

// Size in bytes of a regular file; nothing when there is none or it cannot be read.
std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path);

// Removes the temporary files that writes interrupted by a crash or power cut left in the folder (not its
// subfolders). Only files untouched for `minimumAgeSeconds` go, so a write in progress in another
// process keeps its file. Returns how many were removed.
int removeInterruptedWrites(const std::filesystem::path& folder, double minimumAgeSeconds = 60);

} // namespace orvella
