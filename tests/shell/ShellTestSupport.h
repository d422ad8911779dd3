#pragma once

#include <functional>
#include <memory>

namespace orvella::test {

// A QApplication on the offscreen platform for the whole test run, with two screens: "normal" (the
// primary, 96 dots per inch) and "dense" (192).
void ensureApplication();
// Steps the manual main queue (and Qt's own events) until the condition holds or `seconds` of real
// time have passed; true when it holds.
bool pumpUntil(const std::function<bool()>& condition, double seconds = 60);
// Moves the manual main queue's clock on, running what comes due.
void advanceMainQueue(double seconds);

// Everything the program's desktop services install (the set-up worker's and the main screen's service
// hooks, the info bar link, the window brightness, the debug switch's handlers, the object screens and
// the desktop notification centre), put back as it was when this goes. A test that runs
// installDesktopServices() holds one for its whole length, so the tests after it see no service of
// another test's program.
class DesktopServicesRestored {
public:
    DesktopServicesRestored();
    ~DesktopServicesRestored();
    DesktopServicesRestored(const DesktopServicesRestored&) = delete;
    DesktopServicesRestored& operator=(const DesktopServicesRestored&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace orvella::test
