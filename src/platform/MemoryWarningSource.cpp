#include "platform/MemoryWarningSource.h"

#include <mutex>
#include <utility>

#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

struct Listening {
    std::mutex lock;
    std::unique_ptr<MemoryWarningSource> source;
};

Listening& listening() {
    static Listening* l = new Listening(); // a warning may arrive while statics go
    return *l;
}

} // namespace

void listenForMemoryWarnings(std::unique_ptr<MemoryWarningSource> source) {
    if (source)
        source->start([] {
            // The caches of the renderer are used on the main thread: they hear the broadcast there.
            mainQueue().async([] { NotificationCenter::shared().post(applicationDidReceiveMemoryWarning); });
        });
    std::unique_ptr<MemoryWarningSource> previous;
    {
        std::lock_guard guard(listening().lock);
        previous = std::exchange(listening().source, std::move(source));
    }
    // (Destroyed outside the lock: a source may wait for its own delivery to end.)
}

void stopListeningForMemoryWarnings() {
    listenForMemoryWarnings(nullptr);
}

} // namespace orvella
