#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace orvella {

namespace {

std::mutex lock;
// The folders this process holds, with the descriptor that holds each (open until the process ends).
std::map<std::filesystem::path, int>& held() {
    static auto* folders = new std::map<std::filesystem::path, int>();
    return *folders;
}

std::filesystem::path key(const std::filesystem::path& folder) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : canonical;
}

// The lock file, made if missing (never through a link at its name); -1 when it cannot be opened.
int openLockFile(const std::filesystem::path& folder) {
    const auto path = folder / InstanceLock::kFileName;
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
}

} // namespace

InstanceLock::Outcome InstanceLock::acquire(const std::filesystem::path& folder) {
    std::lock_guard guard(lock);
    const auto name = key(folder);
    if (held().count(name)) return Outcome::acquired;
    int fd = openLockFile(folder);
    if (fd < 0) return Outcome::unavailable;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Outcome::heldElsewhere : Outcome::unavailable;
    }
    held()[name] = fd;
    return Outcome::acquired;
}

bool InstanceLock::heldByAnotherProcess(const std::filesystem::path& folder) {
    std::lock_guard guard(lock);
    if (held().count(key(folder))) return false;
    // Opened read-only and not created: a folder nobody ever locked has no lock file.
    const auto path = folder / kFileName;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int result;
    while ((result = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool busy = result != 0 && errno == EWOULDBLOCK;
    ::close(fd); // also drops the shared lock taken to ask
    return busy;
}

void InstanceLock::release(const std::filesystem::path& folder) {
    std::lock_guard guard(lock);
    auto it = held().find(key(folder));
    if (it == held().end()) return;
    ::close(it->second);
    held().erase(it);
}

} // namespace orvella
