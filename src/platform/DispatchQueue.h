#pragma once
// Queues that run work later: the main queue, serial background queues, and a manual queue with its
// own clock for tests.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvella {

class DispatchQueue {
public:
    using Task = std::function<void()>;
    virtual ~DispatchQueue() = default;

    virtual void async(Task task) = 0;
    // Runs the task no sooner than `seconds` from now on this queue's clock.
    virtual void asyncAfter(double seconds, Task task) = 0;
    // Seconds on this queue's clock (monotonic).
    virtual double now() const = 0;
    // True when called from the thread that runs this queue's tasks.
    virtual bool isCurrent() const = 0;
    virtual const std::string& label() const = 0;
    // Destroys every task that has not begun, without running it; returns how many went. The tasks go
    // on the calling thread, after the queue has let go of them (one may queue another as it goes).
    virtual std::size_t discardPending() = 0;
};

// A queue whose tasks run only when someone steps it: tests drive time by hand. Its thread is the one
// that made it, then the one that last stepped it.
class ManualQueue : public DispatchQueue {
public:
    explicit ManualQueue(std::string label = "manual");

    void async(Task task) override;
    void asyncAfter(double seconds, Task task) override;
    double now() const override;
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }
    std::size_t discardPending() override;

    // Runs every task that is due now (including tasks they add that are due now); returns how many ran.
    int runPending();
    // Moves the clock forward, running due tasks in time order as it goes.
    int advance(double seconds);
    std::size_t pendingCount() const;

private:
    std::string label_;
    mutable std::mutex lock_;
    double clock_ = 0;
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, Task> tasks_;
    std::thread::id runner_{};
};

// A serial queue with its own worker thread; tasks run one at a time in order of their due time.
class SerialQueue : public DispatchQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override; // runs what is due, then stops the thread

    void async(Task task) override;
    void asyncAfter(double seconds, Task task) override;
    double now() const override;
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }
    std::size_t discardPending() override;

    // Blocks until every task queued so far that is already due has run.
    void sync(Task task);

private:
    void run();
    std::string label_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::uint64_t sequence_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, Task> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

// The queue of the main thread. Until the application installs its own (the Qt event loop), this is a
// ManualQueue that tests step by hand.
DispatchQueue& mainQueue();
void setMainQueue(std::shared_ptr<DispatchQueue> queue);
// The default manual main queue (for tests); nothing when another queue was installed.
ManualQueue* manualMainQueue();

// Destroys what still waits on the main queue, also what the tasks destroyed queue as they go, without
// running it. The end of a run calls it while the application still exists: a waiting task may hold a
// widget (a fade's completion holds its view), and the queue itself lives until static destruction,
// after the application, where no widget can go.
void emptyMainQueue();

// Runs the task now when already on the main queue, else queues it there.
void runOnMain(DispatchQueue::Task task);

} // namespace orvella
