/*
 * Builds the shell tests' one Qt application and drives the manual main queue from tests.
 * `ensureApplication` makes the application on its first call. `pumpUntil` and `advanceMainQueue`
 * alternate the manual main queue with Qt's own events. `DesktopServicesRestored` snapshots three
 * service hooks when made and writes them back when destroyed, resetting the other services it
 * covers.
 */
#include "ShellTestSupport.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <QApplication>

#include "MainQueueAtTheEnd.h"
#include "TestSupport.h"
#include "app/services/DebugMode.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/settings/InfoSettingsViewController.h"
#include "screens/settings/WindowBrightness.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "sky/ObjectScreens.h"

namespace orvella::test {

void ensureApplication() {
    emptyMainQueueAtTheEnd();
    // Only the first call builds the application, so the screens file and the platform variable
    // are written once per process.
    if (QApplication::instance()) return;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A platform named explicitly, other than offscreen, is kept as it is and gets no two-screen
    // configuration.
    if (platform.isEmpty() || platform == "offscreen") {
        // The off-screen platform with two screens, whatever test comes first: the primary one as the
        // platform's own default (800x600 at 96 dots per inch), and a dense one at 192 beside it. Qt reads
        // the file until the end of the process.
        static TempDir folder;
        const std::string config = (folder.path() / "screens.json").string();
        std::ofstream(config) << R"({"screens": [
            {"name": "normal", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
            {"name": "dense", "x": 800, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 192}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    }
    // These are static because QApplication keeps the references to argc and argv for as long as
    // it lives.
    static int argc = 1;
    static char name[] = "orvella_shell_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run
}

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A condition that already holds returns true without any pumping; the deadline is checked
    // only after a false result.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        manualMainQueue()->runPending();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs about 30 steps of 1/60 s for 0.5 s; the summed doubles can add one step beyond `seconds`.
void advanceMainQueue(double seconds) {
    // In small steps, so animations see their frames.
    for (double t = 0; t < seconds; t += 1.0 / 60)
        manualMainQueue()->advance(1.0 / 60);
    QCoreApplication::processEvents();
}

// The member initialisers read each hook, so the snapshot is taken at the moment the guard is
// constructed.
struct DesktopServicesRestored::Saved {
    SetupWorker::Services setup = SetupWorker::shared().services;
    MainScreenViewController::Services main = MainScreenViewController::sharedServices();
    InfoSettingsViewController::InfoBarLink infoBar = InfoSettingsViewController::infoBar();
};

DesktopServicesRestored::DesktopServicesRestored() : saved_(std::make_unique<Saved>()) {}

// Only the three saved hooks get their earlier values back; the brightness, debug mode, page
// makers, object screens and notification centre are reset to empty instead.
DesktopServicesRestored::~DesktopServicesRestored() {
    SetupWorker::shared().services = saved_->setup;
    MainScreenViewController::sharedServices() = saved_->main;
    InfoSettingsViewController::infoBar() = saved_->infoBar;
    WindowBrightness::install(nullptr, nullptr);
    DebugMode::shared().reset();
    ObjectDetailsViewController::resetPageMakers();
    ObjectScreens::reset();
    LocalNotificationCenter::setCurrent(nullptr);
}

} // namespace orvella::test
