#pragma once
// Whole-file reads and atomic writes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside `path`, flushes it to disk and renames it over `path`,
// so a reader sees the old file or the new one, never a partial one. Creates missing parent folders.
// Returns false (and leaves any old file in place) when any step fails.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace orvella
