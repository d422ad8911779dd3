#pragma once
// The location check: when location services are followed but have found no position 90 s after the
// main screen first appears (at most once in 14 days), offers the location settings.

#include <functional>
#include <memory>

#include "foundation/Value.h"
#include "platform/Timer.h"

namespace orvella {

namespace ui {
class ViewController;
}

class LocationVerification {
public:
    static constexpr const char* kLastCheckKey = "lastLocationCheck";
    static constexpr double kCheckInterval = 1209600; // 14 days
    static constexpr double kDelay = 90;

    // Where the alert appears and what its "Location Settings" action does: the main screen registers
    // itself at start-up.
    struct Host {
        std::function<ui::ViewController*()> presenter;
        std::function<void()> goToLocationSettings;
    };

    LocationVerification() = default;
    ~LocationVerification();
    LocationVerification(const LocationVerification&) = delete;
    LocationVerification& operator=(const LocationVerification&) = delete;

    static LocationVerification& shared();
    static void setShared(std::shared_ptr<LocationVerification> verification);

    void setHost(Host host) { host_ = std::move(host); }

    // Once per run, from the main screen's first appearance: schedules the check 90 s ahead when the last
    // one lies more than 14 days back (or never happened), and stores now as the last check in any case.
    void setup(Date now);
    void setup();
    // Shows the alert when location services are followed and have no position yet; true when shown.
    bool checkLocation();

    // The scheduled check, while pending.
    std::shared_ptr<Timer> timer() const { return timer_; }

private:
    Host host_;
    std::shared_ptr<Timer> timer_;
};

} // namespace orvella
