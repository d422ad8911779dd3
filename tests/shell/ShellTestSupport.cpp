#include "ShellTestSupport.h"

#include <chrono>
#include <thread>

#include <QApplication>

#include "platform/DispatchQueue.h"

namespace orvella::test {

void ensureApplication() {
    if (QApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvella_shell_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        manualMainQueue()->runPending();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void advanceMainQueue(double seconds) {
    // In small steps, so animations see their frames.
    for (double t = 0; t < seconds; t += 1.0 / 60)
        manualMainQueue()->advance(1.0 / 60);
    QCoreApplication::processEvents();
}

} // namespace orvella::test
