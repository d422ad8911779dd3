#include "foundation/Interruption.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvella {

namespace {
thread_local const InterruptionScope* tCurrent = nullptr;
} // namespace

InterruptionScope::InterruptionScope(std::function<bool()> interrupted)
    : interrupted_(std::move(interrupted)), previous_(tCurrent) {
    tCurrent = this;
}

InterruptionScope::~InterruptionScope() {
    tCurrent = previous_;
}

void interruptionPoint() {
    if (tCurrent && tCurrent->interrupted_ && tCurrent->interrupted_()) throw WorkInterrupted{};
}

bool interruptible() {
    return tCurrent != nullptr;
}

namespace {

// What is handed to freeElsewhere(), and the thread that frees it. Never destroyed, and the thread never
// joined: the end of the run does not wait for either, and the process's end takes what is left.
struct Disposal {
    std::mutex lock;
    std::condition_variable waiting;
    std::deque<std::shared_ptr<void>> objects;
    bool started = false;

    void run() {
        // The lowest priority: the freeing takes no time from the threads that work, nor from a run's
        // end, which would otherwise share a busy machine's CPUs with it.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
        std::unique_lock guard(lock);
        for (;;) {
            waiting.wait(guard, [this] { return !objects.empty(); });
            std::shared_ptr<void> next = std::move(objects.front());
            objects.pop_front();
            guard.unlock();
            next.reset();
            guard.lock();
        }
    }
};

Disposal& disposal() {
    static Disposal* const instance = new Disposal;
    return *instance;
}

} // namespace

void freeElsewhere(std::shared_ptr<void> object) {
    if (!object) return;
    Disposal& d = disposal();
    {
        std::lock_guard guard(d.lock);
        if (!d.started) {
            try {
                std::thread([&d] { d.run(); }).detach();
                d.started = true;
            } catch (const std::system_error&) {
                // No thread: the caller frees it after all, as `object` goes out of scope.
                return;
            }
        }
        d.objects.push_back(std::move(object));
    }
    d.waiting.notify_one();
}

} // namespace orvella
