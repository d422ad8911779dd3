#include "platform/MemoryWarningSource.h"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

struct Listening {
    std::mutex lock;
    std::vector<std::unique_ptr<MemoryWarningSource>> sources;
};

Listening& listening() {
    static Listening* l = new Listening(); // a warning may arrive while statics go
    return *l;
}

// When the sources of one listening last had a warning broadcast; they report on threads of their own.
struct QuietGate {
    std::mutex lock;
    std::chrono::steady_clock::duration interval;
    std::optional<std::chrono::steady_clock::time_point> last;

    bool pass() {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard guard(lock);
        if (last && now - *last < interval) return false;
        last = now;
        return true;
    }
};

} // namespace

void listenForMemoryWarnings(std::vector<std::unique_ptr<MemoryWarningSource>> sources,
                             std::chrono::steady_clock::duration quietInterval) {
    auto gate = std::make_shared<QuietGate>();
    gate->interval = quietInterval;
    for (const auto& source : sources)
        if (source)
            source->start([gate] {
                if (!gate->pass()) return;
                // The caches of the renderer are used on the main thread: they hear the broadcast there.
                mainQueue().async(
                    [] { NotificationCenter::shared().post(applicationDidReceiveMemoryWarning); });
            });
    std::vector<std::unique_ptr<MemoryWarningSource>> previous;
    {
        std::lock_guard guard(listening().lock);
        previous = std::exchange(listening().sources, std::move(sources));
    }
    // (Destroyed outside the lock: a source may wait for its own delivery to end.)
}

void stopListeningForMemoryWarnings() {
    listenForMemoryWarnings({});
}

} // namespace orvella
