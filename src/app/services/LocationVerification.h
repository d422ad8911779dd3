#pragma once
// The location check: when location services are followed but have found no position 90 s after the
// main screen first appears (at most once in 14 days), offers the location settings. When the user
// allows location services but the platform has none (no positioning source, or it fails), the same
// offer comes at once: when the user gives that answer, or at start-up in a run whose check is due (the
// same 14 days), so an offer the user cancelled does not come back at every start. The alert never takes the
// keys of a text field being edited, nor covers a screen presented over the main screen (the first-run
// pages): it waits until the field is left and the screen has closed.

#include <functional>
#include <memory>

#include "foundation/Value.h"
#include "platform/LocationAuthorization.h"
#include "platform/NotificationCenter.h"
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
    // When the check is due and the platform has no positioning service, it comes at once (checkService).
    void setup(Date now);
    void setup();
    // Shows the alert when location services are followed and have no position yet; true when shown (or
    // waiting to be shown).
    bool checkLocation();
    // Shows the alert at once, once per run, when location services are followed and allowed but the
    // platform has no positioning service (LocationManager::hasService); true when shown (or waiting).
    bool checkService();
    // Checks the service when the user answers the location question, and when the positioning service
    // fails or refuses in a run whose check is due (see setup).
    void watchService();
    // An alert waits for a text field to be left or a presented screen to close.
    bool alertWaiting() const { return waiting_ != nullptr; }
    // How often a waiting alert looks again, in seconds.
    static constexpr double kWaitInterval = 0.25;

    // The scheduled check, while pending.
    std::shared_ptr<Timer> timer() const { return timer_; }

private:
    // Location services are followed and have no position.
    static bool followsServicesWithoutPosition();
    bool offerLocationSettings();
    bool presentWhenFree();

    Host host_;
    std::shared_ptr<Timer> timer_;
    std::shared_ptr<ui::ViewController> waiting_;
    std::shared_ptr<Timer> waitTimer_;
    bool serviceOffered_ = false;
    bool due_ = false; // this run's setup found the last check more than 14 days back
    LocationAuthorizationStatus seenAnswer_ = LocationAuthorizationStatus::notDetermined;
    bool watching_ = false;
    ObserverToken answerObserver_, failureObserver_;
};

} // namespace orvella
