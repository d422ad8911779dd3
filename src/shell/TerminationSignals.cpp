#include "shell/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/Logger.h"

namespace orvella {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read end [0] and write end [1]; -1 while not installed.
int gPipe[2] = {-1, -1};
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");
bool gInstalled[std::size(kSignals)] = {};
QSocketNotifier* gNotifier = nullptr;

std::function<void(int)>& quitAction() {
    static std::function<void(int)> action;
    return action;
}

// Only async-signal-safe calls here: the default action comes back through SA_RESETHAND.
extern "C" void onTerminationSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    gReceived.compare_exchange_strong(none, signal);
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

void drainPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(gPipe[0], bytes, sizeof bytes);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            ORV_LOG_INFO(std::string("Received ") + TerminationSignals::name(bytes[i]) + ", quitting");
            if (quitAction()) quitAction()(bytes[i]);
        }
    }
}

} // namespace

void TerminationSignals::install(std::function<void(int signal)> quit) {
    quitAction() = std::move(quit);
    if (gPipe[0] >= 0) return;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ORV_LOG_ERROR("No pipe for the termination signals; they end the program without saving");
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    gNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gNotifier, &QSocketNotifier::activated, gNotifier, [] { drainPipe(); });

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction previous {};
        if (::sigaction(kSignals[i], &action, &previous) != 0) continue;
        // A signal the starter chose to ignore (nohup, a background job) stays ignored.
        if (previous.sa_handler == SIG_IGN) {
            ::sigaction(kSignals[i], &previous, nullptr);
            continue;
        }
        gInstalled[i] = true;
    }
}

int TerminationSignals::received() {
    return gReceived.load();
}

void TerminationSignals::uninstall() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (!gInstalled[i]) continue;
        std::signal(kSignals[i], SIG_DFL);
        gInstalled[i] = false;
    }
    delete gNotifier;
    gNotifier = nullptr;
    for (int& fd : gPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    quitAction() = nullptr;
}

const char* TerminationSignals::name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

} // namespace orvella
