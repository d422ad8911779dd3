#include "platform/PressureStallTrigger.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "foundation/Logger.h"

namespace orvella {

namespace {

struct MemoryFileOpener {
    std::mutex lock;
    PressureStallTrigger::Opener open;
};

MemoryFileOpener& memoryFileOpener() {
    static MemoryFileOpener opener;
    return opener;
}

void closeIfOpen(int& descriptor) {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
}

} // namespace

PressureStallTrigger::PressureStallTrigger(std::string file, std::string trigger, Opener open)
    : file_(std::move(file)), trigger_(std::move(trigger)), open_(std::move(open)) {
    if (!open_) open_ = [path = file_] { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); };
}

std::unique_ptr<PressureStallTrigger> PressureStallTrigger::memory() {
    Opener open;
    {
        std::lock_guard guard(memoryFileOpener().lock);
        open = memoryFileOpener().open;
    }
    return std::make_unique<PressureStallTrigger>(kMemoryFile, kMemoryTrigger, std::move(open));
}

PressureStallTrigger::Opener PressureStallTrigger::setMemoryFileOpener(Opener open) {
    std::lock_guard guard(memoryFileOpener().lock);
    return std::exchange(memoryFileOpener().open, std::move(open));
}

PressureStallTrigger::~PressureStallTrigger() {
    stop();
}

void PressureStallTrigger::start(Handler warned) {
    stop();
    auto off = [&](const std::string& why, int error) {
        ORV_LOG_INFO("Memory pressure trigger off: " + file_ + why + ": " + std::strerror(error));
        closeIfOpen(descriptor_);
        closeIfOpen(poller_);
        closeIfOpen(wake_);
    };
    descriptor_ = open_();
    if (descriptor_ < 0) return off("", errno);
    // The kernel takes the last byte written for the string's end: the trigger goes with its NUL.
    const ssize_t written = ::write(descriptor_, trigger_.c_str(), trigger_.size() + 1);
    if (written != ssize_t(trigger_.size() + 1)) {
        const int error = written < 0 ? errno : EIO;
        return off(" refused \"" + trigger_ + "\"", error);
    }
    poller_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (poller_ < 0 || wake_ < 0) return off(" (no epoll)", errno);
    // Edge-triggered: each event wakes the watch once, also on a descriptor whose mark stays until read.
    epoll_event pressure{};
    pressure.events = EPOLLPRI | EPOLLET;
    pressure.data.fd = descriptor_;
    epoll_event ending{};
    ending.events = EPOLLIN;
    ending.data.fd = wake_;
    if (::epoll_ctl(poller_, EPOLL_CTL_ADD, descriptor_, &pressure) != 0 ||
        ::epoll_ctl(poller_, EPOLL_CTL_ADD, wake_, &ending) != 0)
        return off(" (not watchable)", errno);
    watching_ = true;
    watcher_ = std::thread([this, warned = std::move(warned)] { watch(warned); });
}

void PressureStallTrigger::watch(Handler warned) {
    for (;;) {
        epoll_event events[2];
        const int count = ::epoll_wait(poller_, events, 2, -1);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ORV_LOG_INFO("Memory pressure trigger ended: " + file_ + ": " + std::strerror(errno));
            break;
        }
        bool ended = false, pressed = false;
        for (int i = 0; i < count; ++i) {
            if (events[i].data.fd == wake_) return; // stopping: watching_ is the stopper's
            // An error or hang-up (the file's group gone, a stand-in closed) ends the trigger; its
            // POLLPRI then is no event.
            if (events[i].events & (EPOLLERR | EPOLLHUP))
                ended = true;
            else if (events[i].events & EPOLLPRI)
                pressed = true;
        }
        if (ended) {
            ORV_LOG_INFO("Memory pressure trigger ended: " + file_);
            break;
        }
        if (pressed && warned) warned();
    }
    watching_ = false;
}

void PressureStallTrigger::stop() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
        watcher_.join();
    }
    watching_ = false;
    closeIfOpen(descriptor_);
    closeIfOpen(poller_);
    closeIfOpen(wake_);
}

} // namespace orvella
