#pragma once
// The operating system's warning that memory is short. A source reports each warning to its handler, on
// whatever thread the system delivers it; listenForMemoryWarnings turns every report into the
// application's applicationDidReceiveMemoryWarning broadcast on the main queue, where the caches answer
// it by dropping their least recently used fifth.

#include <functional>
#include <memory>

namespace orvella {

class MemoryWarningSource {
public:
    using Handler = std::function<void()>;
    virtual ~MemoryWarningSource() = default;
    // Reports each warning to `warned` from now until the source goes.
    virtual void start(Handler warned) = 0;
};

// The application listens to this source (replacing any before it) for the rest of the run.
void listenForMemoryWarnings(std::unique_ptr<MemoryWarningSource> source);
// The source goes; warnings after this are not heard.
void stopListeningForMemoryWarnings();

} // namespace orvella
