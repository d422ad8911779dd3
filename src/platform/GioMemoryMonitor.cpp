#include "platform/GioMemoryMonitor.h"

#include <gio/gio.h>

namespace orvella {

GioMemoryMonitor::GioMemoryMonitor() : monitor_(g_memory_monitor_dup_default()) {}

GioMemoryMonitor::~GioMemoryMonitor() {
    if (!monitor_) return;
    if (connection_) g_signal_handler_disconnect(monitor_, connection_);
    g_object_unref(monitor_);
}

void GioMemoryMonitor::start(Handler warned) {
    if (!monitor_) return;
    if (connection_) g_signal_handler_disconnect(monitor_, connection_);
    warned_ = std::move(warned);
    connection_ =
        g_signal_connect(monitor_, "low-memory-warning", G_CALLBACK(&GioMemoryMonitor::received), this);
}

void GioMemoryMonitor::received(_GMemoryMonitor*, int, void* self) {
    auto* me = static_cast<GioMemoryMonitor*>(self);
    if (me->warned_) me->warned_();
}

} // namespace orvella
