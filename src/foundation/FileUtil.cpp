#include "foundation/FileUtil.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orvella {

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6; // mkstemp's XXXXXX

// Flushes the folder's entries, so a rename inside it survives a power cut.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isTemporaryName(const std::string& name) {
    if (name.size() <= kTemporaryMark.size() + kTemporarySuffixLength) return false;
    return name.compare(name.size() - kTemporarySuffixLength - kTemporaryMark.size(), kTemporaryMark.size(),
                        kTemporaryMark) == 0;
}

} // namespace

int removeInterruptedWrites(const std::filesystem::path& folder, double minimumAgeSeconds) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return 0;
    const auto now = std::filesystem::file_time_type::clock::now();
    int removed = 0;
    for (const auto& entry : it) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || !isTemporaryName(entry.path().filename().string()))
            continue;
        auto modified = entry.last_write_time(entryError);
        if (entryError) continue;
        if (std::chrono::duration<double>(now - modified).count() < minimumAgeSeconds) continue;
        if (std::filesystem::remove(entry.path(), entryError)) ++removed;
    }
    return removed;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    std::error_code ec;
    // A folder made for a private file is private too (whatever the umask).
    if (path.has_parent_path() && !std::filesystem::exists(path.parent_path(), ec) &&
        std::filesystem::create_directories(path.parent_path(), ec) && access == FileAccess::privateToUser)
        ::chmod(path.parent_path().c_str(), 0700);
    std::string tmpl = path.string() + std::string(kTemporaryMark) + "XXXXXX";
    int fd = mkstemp(tmpl.data()); // created 0600
    if (fd < 0) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= std::size_t(n);
    }
    if (ok && ::fchmod(fd, access == FileAccess::privateToUser ? 0600 : 0644) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::remove(tmpl.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

std::optional<std::filesystem::path> moveAsideAsBackup(const std::filesystem::path& path) {
    std::filesystem::path backup = path;
    backup += ".bak";
    if (std::rename(path.c_str(), backup.c_str()) != 0) return std::nullopt;
    ::chmod(backup.c_str(), 0600);
    syncFolder(path.parent_path());
    return backup;
}

std::optional<std::uintmax_t> regularFileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

} // namespace orvella
