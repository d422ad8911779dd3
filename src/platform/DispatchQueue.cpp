#include "platform/DispatchQueue.h"

#include <chrono>

namespace orvella {

namespace {
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// ---- ManualQueue ----

ManualQueue::ManualQueue(std::string label) : label_(std::move(label)), runner_(std::this_thread::get_id()) {}

void ManualQueue::async(Task task) {
    asyncAfter(0, std::move(task));
}

void ManualQueue::asyncAfter(double seconds, Task task) {
    std::lock_guard guard(lock_);
    tasks_.emplace(std::make_pair(clock_ + (seconds > 0 ? seconds : 0), sequence_++), std::move(task));
}

double ManualQueue::now() const {
    std::lock_guard guard(lock_);
    return clock_;
}

bool ManualQueue::isCurrent() const {
    std::lock_guard guard(lock_);
    return runner_ == std::this_thread::get_id();
}

int ManualQueue::runPending() {
    return advance(0);
}

int ManualQueue::advance(double seconds) {
    int ran = 0;
    double target;
    {
        std::lock_guard guard(lock_);
        target = clock_ + (seconds > 0 ? seconds : 0);
        runner_ = std::this_thread::get_id();
    }
    while (true) {
        Task task;
        {
            std::lock_guard guard(lock_);
            if (tasks_.empty() || tasks_.begin()->first.first > target) {
                clock_ = target;
                break;
            }
            auto it = tasks_.begin();
            if (it->first.first > clock_) clock_ = it->first.first;
            task = std::move(it->second);
            tasks_.erase(it);
        }
        task();
        ++ran;
    }
    return ran;
}

std::size_t ManualQueue::discardPending() {
    std::multimap<std::pair<double, std::uint64_t>, Task> discarded;
    {
        std::lock_guard guard(lock_);
        discarded.swap(tasks_);
    }
    return discarded.size();
}

std::size_t ManualQueue::pendingCount() const {
    std::lock_guard guard(lock_);
    return tasks_.size();
}

// ---- SerialQueue ----

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(Task task) {
    asyncAfter(0, std::move(task));
}

void SerialQueue::asyncAfter(double seconds, Task task) {
    {
        std::lock_guard guard(lock_);
        tasks_.emplace(std::make_pair(steadySeconds() + (seconds > 0 ? seconds : 0), sequence_++),
                       std::move(task));
    }
    wake_.notify_all();
}

double SerialQueue::now() const {
    return steadySeconds();
}

bool SerialQueue::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

std::size_t SerialQueue::discardPending() {
    std::multimap<std::pair<double, std::uint64_t>, Task> discarded;
    {
        std::lock_guard guard(lock_);
        discarded.swap(tasks_);
    }
    return discarded.size();
}

void SerialQueue::sync(Task task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    async([&] {
        task();
        std::lock_guard guard(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return done; });
}

void SerialQueue::run() {
    std::unique_lock lk(lock_);
    while (true) {
        if (tasks_.empty()) {
            if (stopping_) return;
            wake_.wait(lk);
            continue;
        }
        auto it = tasks_.begin();
        double due = it->first.first;
        double t = steadySeconds();
        if (due > t) {
            if (stopping_) return; // later tasks are dropped at shutdown
            wake_.wait_for(lk, std::chrono::duration<double>(due - t));
            continue;
        }
        Task task = std::move(it->second);
        tasks_.erase(it);
        lk.unlock();
        task();
        lk.lock();
    }
}

// ---- the main queue ----

namespace {
struct MainQueueSlot {
    std::mutex lock;
    std::shared_ptr<DispatchQueue> queue = std::make_shared<ManualQueue>("main");
};
MainQueueSlot& mainSlot() {
    static MainQueueSlot slot;
    return slot;
}
} // namespace

DispatchQueue& mainQueue() {
    auto& slot = mainSlot();
    std::lock_guard guard(slot.lock);
    return *slot.queue;
}

void setMainQueue(std::shared_ptr<DispatchQueue> queue) {
    auto& slot = mainSlot();
    std::lock_guard guard(slot.lock);
    slot.queue = std::move(queue);
}

ManualQueue* manualMainQueue() {
    return dynamic_cast<ManualQueue*>(&mainQueue());
}

void emptyMainQueue() {
    // A few rounds: a task that goes may queue another (a widget's destruction may); a chain that keeps
    // queueing is cut off.
    for (int round = 0; round < 8; ++round)
        if (mainQueue().discardPending() == 0) return;
}

void runOnMain(DispatchQueue::Task task) {
    DispatchQueue& q = mainQueue();
    if (q.isCurrent())
        task();
    else
        q.async(std::move(task));
}

} // namespace orvella
