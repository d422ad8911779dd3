#pragma once
// The application-wide flags kept in the defaults store, the crash flag that wipes the store after a
// run that ended without saving, and the two screenshot switches from the environment.
//
// Keys: "crashed", "crashCopy", "soundFlag", "runCount" (formerly "runCount3.0.0", still read),
// "redModeFlag", "useLargeFonts", "filterCatalog". Environment: "SCREENSHOTS", "HIDE_UI".

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"

namespace orvella {

// Play sound effects (true until read).
extern bool soundFlag;
// Number of launches; the application shell raises it each time the application becomes active.
extern std::int64_t runCount;
// The catalogue prefix that filters the deep-sky list; absent: all catalogues.
extern std::optional<std::string> filterCatalog;
// "SCREENSHOTS" set: stars drawn without the time budget, art without fading, no rating prompt.
extern bool screenshotMode;
// "HIDE_UI" set: the coordinates overlay is almost transparent.
extern bool hideUIMode;

class Settings {
public:
    // Made on first use; it saves the flags whenever the application resigns active or terminates.
    static Settings& shared();

    // Start-up step 4. After a run that did not save (the crash flag is still set, and no other process
    // holds the documents folder: see InstanceLock) the defaults file is copied beside itself
    // ("defaults.json.crashed-<UTC time>.bak"; the log names the copy) and the whole store is wiped; when
    // no copy can be made, nothing is wiped. The wiped store names its copy ("crashCopy") until the next
    // write: a crash before then wipes again without a new copy, so the copy of the last good settings
    // stays. A store holding nothing but the flag is not copied, nor one the newest copy already holds.
    // Five copies are kept: the one just made and the newest others by the time in their names. Then the
    // flag is set until the next write, the flags are loaded and the red-mode and large-font settings
    // applied to the styles.
    void read();
    // Saves the flags and clears the crash flag. Also runs at a normal process exit after read(), so an
    // ordinary quit never leaves the crash flag behind.
    void write();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

private:
    Settings();
    ObserverToken resignObserver_;
    ObserverToken terminateObserver_;
};

} // namespace orvella
