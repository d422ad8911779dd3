#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvella {

namespace {

std::mutex lock;

// The descriptors that hold a folder (open until the process ends); -1 for a lock not taken.
struct Held {
    int folder = -1;
    int file = -1;
};

// The folders this process holds.
std::map<std::filesystem::path, Held>& held() {
    static auto* folders = new std::map<std::filesystem::path, Held>();
    return *folders;
}

std::filesystem::path key(const std::filesystem::path& folder) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : canonical;
}

void closeIfOpen(int fd) {
    if (fd >= 0) ::close(fd);
}

// Tries a lock without waiting: 0 when taken, else the errno (EWOULDBLOCK: someone else holds it).
int tryLock(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// The lock file, made if missing: a regular file opened by name without following a link, for writing
// when it can be, else for reading (flock needs neither). -1 when there is none to use.
int openLockFile(const std::filesystem::path& folder, int& error) {
    const auto path = folder / InstanceLock::kFileName;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = EINVAL;
        ::close(fd);
        return -1;
    }
    // Left readable by others (an earlier version made it 0644), another user could open it and hold
    // it: only this user may open it from now on.
    if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    return fd;
}

} // namespace

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& folder, std::string* why) {
    std::lock_guard guard(lock);
    const auto name = key(folder);
    if (held().count(name)) return Outcome::acquired;
    Held taken;
    int folderError = 0;
    taken.folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (taken.folder < 0) {
        folderError = errno;
    } else if (const int error = tryLock(taken.folder, LOCK_EX)) {
        ::close(taken.folder);
        if (error == EWOULDBLOCK) return Outcome::heldElsewhere;
        folderError = error;
        taken.folder = -1;
    }
    int fileError = 0;
    taken.file = openLockFile(folder, fileError);
    if (taken.file >= 0) {
        if (const int error = tryLock(taken.file, LOCK_EX)) {
            ::close(taken.file);
            taken.file = -1;
            // Held by a run that locks only the file (an earlier version).
            if (error == EWOULDBLOCK) {
                closeIfOpen(taken.folder);
                return Outcome::heldElsewhere;
            }
            fileError = error;
        }
    }
    if (taken.folder < 0 && taken.file < 0) {
        if (why)
            *why = "the folder (" + std::string(std::strerror(folderError)) + ") nor the file (" +
                   std::strerror(fileError) + ") can be locked";
        return Outcome::unavailable;
    }
    held()[name] = taken;
    return Outcome::acquired;
}

bool InstanceLock::heldByAnotherProcess(const std::filesystem::path& folder) {
    std::lock_guard guard(lock);
    if (held().count(key(folder))) return false;
    // Each lock is asked for shared and given back at once: refused means another process holds it.
    auto busy = [](int fd) {
        if (fd < 0) return false;
        const bool refused = tryLock(fd, LOCK_SH) == EWOULDBLOCK;
        ::close(fd); // also drops the shared lock taken to ask
        return refused;
    };
    if (busy(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) return true;
    // Opened read-only and not created: a folder nobody ever locked has no lock file.
    const auto path = folder / kFileName;
    return busy(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

void InstanceLock::release(const std::filesystem::path& folder) {
    std::lock_guard guard(lock);
    auto it = held().find(key(folder));
    if (it == held().end()) return;
    closeIfOpen(it->second.folder);
    closeIfOpen(it->second.file);
    held().erase(it);
}

} // namespace orvella
