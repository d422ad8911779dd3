#pragma once
// The operating system's warning that memory is short. A source reports each warning to its handler, on
// whatever thread the system delivers it; listenForMemoryWarnings turns the reports of all its sources
// into the application's applicationDidReceiveMemoryWarning broadcast on the main queue, where the
// caches answer it by dropping their least recently used fifth.

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvella {

class MemoryWarningSource {
public:
    using Handler = std::function<void()>;
    virtual ~MemoryWarningSource() = default;
    // Reports each warning to `warned` from now until the source goes.
    virtual void start(Handler warned) = 0;
};

// Warnings that come within this long of the last one broadcast are that same shortage (a burst, or
// several sources telling of it): they are not broadcast, so that the caches are not emptied by it. A
// shortage that lasts is still answered, once in each such interval.
inline constexpr std::chrono::steady_clock::duration kMemoryWarningQuietInterval = std::chrono::seconds(5);

// The application listens to these sources (replacing any before them) for the rest of the run.
void listenForMemoryWarnings(std::vector<std::unique_ptr<MemoryWarningSource>> sources,
                             std::chrono::steady_clock::duration quietInterval = kMemoryWarningQuietInterval);
// The sources go; warnings after this are not heard.
void stopListeningForMemoryWarnings();

} // namespace orvella
