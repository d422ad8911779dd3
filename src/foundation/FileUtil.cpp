#include "foundation/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Interruption.h"

namespace orvella {

BoundedRead readFileUpTo(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    BoundedRead result;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return result;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    if (std::uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        result.tooLarge = true;
        return result;
    }
    // The file may grow while it is read: one byte past the limit is enough to know.
    std::string bytes(std::size_t(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) break;
            bytes.resize(std::min<std::uintmax_t>(maxBytes + 1, bytes.size() * 2 + 4096));
        }
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        result.tooLarge = true;
        return result;
    }
    bytes.resize(got);
    result.bytes = std::move(bytes);
    return result;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Closed however the read ends, also when it is given up at an interruption point.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Sized for the whole file and a byte more, which shows its end (it grows when the file has).
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    std::string bytes(sized ? std::size_t(st.st_size) + 1 : std::size_t(4096), '\0');
    // Read in parts, each followed by an interruption point: work that may be given up (the decoding of
    // a large stored copy at start-up) does not wait for the whole file.
    constexpr std::size_t kPart = std::size_t(1) << 20;
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + got, std::min(kPart, bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += std::size_t(n);
        interruptionPoint();
    }
    bytes.resize(got);
    return bytes;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;

// Flushes the folder's entries, so a rename inside it survives a power cut.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr char kTemporaryLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

std::optional<std::string> interruptedWriteTarget(const std::string& name) {
    // As createTemporaryBeside names them: a file's name, ".tmp-" and six letters or digits.
    if (name.size() <= kTemporaryMark.size() + kTemporarySuffixLength) return std::nullopt;
    const std::size_t suffix = name.size() - kTemporarySuffixLength;
    const std::size_t mark = suffix - kTemporaryMark.size();
    if (name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0 ||
        name.find_first_not_of(kTemporaryLetters, suffix) != std::string::npos)
        return std::nullopt;
    return name.substr(0, mark);
}

std::vector<std::filesystem::path>
removeInterruptedWrites(const std::filesystem::path& folder,
                        const std::function<bool(const std::string& fileName)>& isWritten) {
    std::vector<std::filesystem::path> removed;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto target = interruptedWriteTarget(entry.path().filename().string());
        if (!target || !isWritten(*target)) continue;
        // Only a regular file of this user's, looked at without following a link: a link of that name,
        // or a file someone else put there, is not one of the program's writes.
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(entry.path().c_str()) == 0) removed.push_back(entry.path());
    }
    return removed;
}

namespace {

// Makes the missing folders of `folder`; a private file's folders are made 0700 from the start.
void makeFolders(const std::filesystem::path& folder, FileAccess access) {
    std::error_code ec;
    if (folder.empty() || std::filesystem::exists(folder, ec)) return;
    if (access == FileAccess::shared) {
        std::filesystem::create_directories(folder, ec);
        return;
    }
    makeFolders(folder.parent_path(), access);
    ::mkdir(folder.c_str(), 0700);
}

// A new temporary file beside `path`, made by this call (never a file or link already there), 0600;
// its descriptor, or -1 with `name` empty.
int createTemporaryBeside(const std::filesystem::path& path, std::string& name) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path.string() + std::string(kTemporaryMark);
        for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
            name += kTemporaryLetters[random() % (sizeof kTemporaryLetters - 1)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    name.clear();
    return -1;
}

bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

// Gives the written temporary its mode, flushes it and renames it over `path`; the temporary is removed
// when any step fails. Closes `fd`.
bool finishTemporary(int fd, bool ok, const std::string& temporary, const std::filesystem::path& path,
                     FileAccess access) {
    if (ok && ::fchmod(fd, access == FileAccess::privateToUser ? 0600 : 0644) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

} // namespace

std::unique_ptr<StagedWrite> StagedWrite::write(const std::filesystem::path& path, std::string_view bytes,
                                                FileAccess access) {
    makeFolders(path.parent_path(), access);
    std::string temporary;
    int fd = createTemporaryBeside(path, temporary);
    if (fd < 0) return nullptr;
    // Written in parts, each followed by an interruption point: work that may be given up (a feed's
    // stored copy, tens of mebibytes) does not wait for the whole file. A write given up leaves the file
    // as it was and no temporary.
    constexpr std::size_t kPart = std::size_t(1) << 20;
    bool ok = true;
    try {
        for (std::size_t at = 0; ok && at < bytes.size(); at += kPart) {
            const std::size_t part = std::min(kPart, bytes.size() - at);
            ok = writeAll(fd, bytes.data() + at, part);
            // Each part reaches the disk before the next is written, so the flush of the whole file
            // below has little left to do: a large file's flush is no long wait between two points.
            if (ok)
                ::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(part),
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                      SYNC_FILE_RANGE_WAIT_AFTER);
            interruptionPoint();
        }
    } catch (const WorkInterrupted&) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (ok && ::fchmod(fd, access == FileAccess::privateToUser ? 0600 : 0644) != 0) ok = false;
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return nullptr;
    }
    return std::unique_ptr<StagedWrite>(new StagedWrite(path, std::move(temporary)));
}

StagedWrite::~StagedWrite() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool StagedWrite::commit() {
    if (temporary_.empty()) return false;
    const bool ok = std::rename(temporary_.c_str(), path_.c_str()) == 0;
    if (!ok) ::unlink(temporary_.c_str());
    temporary_.clear();
    if (ok) syncFolder(path_.parent_path());
    return ok;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    std::unique_ptr<StagedWrite> staged = StagedWrite::write(path, bytes, access);
    return staged && staged->commit();
}

bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                        FileAccess access) {
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    makeFolders(to.parent_path(), access);
    std::string temporary;
    int out = createTemporaryBeside(to, temporary);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!writeAll(out, buffer, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    return finishTemporary(out, ok, temporary, to, access);
}

std::optional<std::filesystem::path> moveAsideAsBackup(const std::filesystem::path& path) {
    std::filesystem::path backup = path;
    backup += ".bak";
    if (std::rename(path.c_str(), backup.c_str()) != 0) return std::nullopt;
    // Only a regular file of the user's own is made private: a link moved aside leaves its target as it is.
    int fd = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
        ::close(fd);
    }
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
