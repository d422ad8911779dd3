#pragma once
// Another process holding an exclusive flock, as a running program holds its folder: a forked child
// takes the lock on a file (made if missing) or a folder and keeps it until release() or the end of the
// object. Plain system calls only in the child of a test process.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace orvella::test {

class ForeignLock {
public:
    enum class Kind { file, folder };

    ForeignLock(const std::filesystem::path& path, Kind kind) {
        if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            const int fd = kind == Kind::file ? ::open(path.c_str(), O_RDWR | O_CREAT, 0600)
                                              : ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
            char c = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready_[1], &c, 1);
            (void)!::read(done_[0], &c, 1);
            ::_exit(0);
        }
        char answer = 0;
        held_ = child_ > 0 && ::read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~ForeignLock() {
        release();
        for (int fd : {ready_[0], ready_[1], done_[0], done_[1]})
            if (fd >= 0) ::close(fd);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    // Whether the child took the lock.
    bool held() const { return held_; }

    // Ends the child, and with it the lock.
    void release() {
        if (child_ <= 0) return;
        (void)!::write(done_[1], "x", 1);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
        held_ = false;
    }

private:
    int ready_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t child_ = -1;
    bool held_ = false;
};

} // namespace orvella::test
