#pragma once
// A pressure file that the test marks, in place of the kernel's: one end of a socket pair, whose urgent
// (out-of-band) byte marks it with POLLPRI as the kernel marks its pressure file at each event. The
// source takes that end over through opener(); the test holds the other end.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/PressureStallTrigger.h"

namespace orvella::test {

class MarkedPressureFile {
public:
    MarkedPressureFile() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        source_ = ends[0];
        test_ = ends[1];
        ::fcntl(source_, F_SETFL, O_NONBLOCK);
    }
    ~MarkedPressureFile() {
        if (source_ >= 0) ::close(source_);
        if (test_ >= 0) ::close(test_);
    }
    MarkedPressureFile(const MarkedPressureFile&) = delete;
    MarkedPressureFile& operator=(const MarkedPressureFile&) = delete;

    // Whether this system marks a socket with POLLPRI for an urgent byte (Linux 5.15 on); probed on a
    // pair of its own, since a mark left on the file would be taken for an event.
    static bool markable() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        const bool sent = ::send(ends[1], "?", 1, MSG_OOB) == 1;
        ::close(ends[0]);
        ::close(ends[1]);
        return sent;
    }
    // Gives the source's end, once (without a socket pair: -1, as a file that cannot be opened).
    PressureStallTrigger::Opener opener() {
        return [this] {
            opened_ = true;
            if (source_ < 0) errno = EMFILE;
            return std::exchange(source_, -1);
        };
    }
    // Whether the source asked for the file.
    bool opened() const { return opened_; }
    // One event of pressure.
    bool mark() { return test_ >= 0 && ::send(test_, "!", 1, MSG_OOB) == 1; }
    // What the source wrote to its file.
    std::string written() {
        char buffer[256];
        const ssize_t n = test_ < 0 ? -1 : ::recv(test_, buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

private:
    int source_ = -1;
    int test_ = -1;
    bool opened_ = false;
};

} // namespace orvella::test
