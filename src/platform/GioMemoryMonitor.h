#pragma once
// The desktop's memory warnings: GLib's memory monitor (GMemoryMonitor), whose "low-memory-warning"
// signal comes from the low-memory-monitor service on the system bus, or from the desktop portal inside
// a sandbox. Where neither runs, no warning ever comes. Every warning level is reported.

#include "platform/MemoryWarningSource.h"

struct _GMemoryMonitor;

namespace orvella {

class GioMemoryMonitor : public MemoryWarningSource {
public:
    GioMemoryMonitor();
    ~GioMemoryMonitor() override;
    GioMemoryMonitor(const GioMemoryMonitor&) = delete;
    GioMemoryMonitor& operator=(const GioMemoryMonitor&) = delete;

    // The signal is delivered in GLib's main context of the thread that made the monitor (the Qt event
    // loop runs it on the main thread), or wherever it is emitted.
    void start(Handler warned) override;

private:
    static void received(_GMemoryMonitor* monitor, int level, void* self);

    _GMemoryMonitor* monitor_ = nullptr;
    unsigned long connection_ = 0;
    Handler warned_;
};

} // namespace orvella
