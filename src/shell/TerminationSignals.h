#pragma once
// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C in the terminal, a logout or a service stop) as an orderly
// quit on the event loop. The handler itself only writes the signal's number into a pipe, which is safe
// in a signal handler; a socket notifier on the main thread reads it and runs the quit action there, so
// the settings are written and the crash flag cleared as at any normal quit. Each handled signal goes
// back to its default action once received: a second one ends a quit that hangs at once.

#include <functional>

namespace orvella {

class TerminationSignals {
public:
    // Installs the handlers (the Qt application must exist). `quit` runs on the main thread with the
    // signal's number, once per signal received.
    static void install(std::function<void(int signal)> quit);
    // The first handled signal received so far; 0 when none. Safe on any thread.
    static int received();
    // The default actions again; the pipe and its notifier are closed.
    static void uninstall();
    // "SIGTERM", "SIGINT" or "SIGHUP".
    static const char* name(int signal);
};

} // namespace orvella
