#pragma once
// One search at a time on a background thread, for the searchable lists. The work runs on its own thread
// with a cancel flag it looks at; it builds its results in local state and returns how to show them,
// which runs on the main queue. A new search while one runs cancels the running one and is started as
// soon as that one has stopped, so only the last text's results are ever shown; a cancelled search shows
// nothing. The work must not touch the screen: it gets its inputs by value.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orvella {

class BackgroundSearch {
public:
    using Cancelled = std::atomic<bool>;
    // Runs on the search thread; returns what to do on the main queue with the results (nothing when it
    // gave up because it was cancelled).
    using Work = std::function<std::function<void()>(const Cancelled& cancelled)>;

    BackgroundSearch() = default;
    // Cancels the running search and waits for its thread.
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    // Called on the main thread when a search starts (true) and when the last one has ended, delivered or
    // not (false): the screens turn their activity indicator with it.
    std::function<void(bool)> onActivityChanged;

    // Main thread. Starts the work now, or (while one runs) cancels the running one and queues this one in
    // place of any queued before.
    void start(Work work);
    // Main thread. Cancels the running search and forgets a queued one; nothing is delivered afterwards.
    void cancel();
    // Main thread. cancel(), then waits until the thread has ended.
    void stop();
    // True while a thread runs or a search is queued.
    bool isActive() const { return running_ || queued_.has_value(); }

private:
    struct State {
        std::atomic<bool> cancelled{false};
    };
    void launch(Work work);
    void finished(const std::shared_ptr<State>& state, std::function<void()> deliver);

    std::thread thread_;
    std::shared_ptr<State> current_;
    std::optional<Work> queued_;
    bool running_ = false;
    // Lets a delivery queued for a search object that is gone see that.
    std::shared_ptr<BackgroundSearch*> self_ = std::make_shared<BackgroundSearch*>(this);
};

} // namespace orvella
