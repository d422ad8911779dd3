#include "app/services/LocationVerification.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "astro/Location.h"
#include "foundation/Localization.h"
#include "foundation/SharedSlot.h"
#include "foundation/Time.h"
#include "platform/LocationAuthorization.h"
#include "platform/LocationManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AlertController.h"

namespace orvella {

namespace {
SharedSlot<LocationVerification> gShared;
} // namespace

LocationVerification& LocationVerification::shared() {
    return *gShared.getOrMake([] { return std::make_shared<LocationVerification>(); });
}

void LocationVerification::setShared(std::shared_ptr<LocationVerification> verification) {
    gShared.set(std::move(verification));
}

LocationVerification::~LocationVerification() {
    if (timer_) timer_->invalidate();
    if (waitTimer_) waitTimer_->invalidate();
}

void LocationVerification::setup() {
    setup(now());
}

void LocationVerification::setup(Date now) {
    auto& defaults = UserDefaults::standard();
    // Never checked, or something other than a date stored: the distant past.
    const std::optional<Date> last = defaults.dateValue(kLastCheckKey);
    if (!last || now.secondsSinceReferenceDate - last->secondsSinceReferenceDate > kCheckInterval) {
        due_ = true;
        if (timer_) timer_->invalidate();
        timer_ = Timer::scheduled(kDelay, false, [this](Timer&) { checkLocation(); });
        // Without a positioning service there is nothing to wait for.
        checkService();
    }
    defaults.set(kLastCheckKey, Value(now));
}

bool LocationVerification::followsServicesWithoutPosition() {
    auto location = Location::current();
    return location && location->useLocationManager && !LocationManager::shared().location();
}

bool LocationVerification::checkLocation() {
    if (!followsServicesWithoutPosition()) return false;
    // Offered at once already in this run (or waiting to be): not a second time.
    if (serviceOffered_) return waiting_ != nullptr;
    return offerLocationSettings();
}

bool LocationVerification::checkService() {
    if (serviceOffered_ || !followsServicesWithoutPosition()) return false;
    if (!LocationAuthorization::isAuthorized(LocationAuthorization::answer())) return false;
    if (LocationManager::shared().hasService()) return false;
    if (!offerLocationSettings()) return false;
    serviceOffered_ = true;
    return true;
}

void LocationVerification::watchService() {
    if (!watching_) {
        watching_ = true;
        seenAnswer_ = LocationAuthorization::answer();
        // The user's own answer is told at once; anything else (the service failing at start, the
        // service refusing) only in a run whose check is due, so a cancelled alert is not back at
        // every start.
        answerObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
            LocationAuthorization::changedNotification(), [this](const std::string&, const Value&) {
                const LocationAuthorizationStatus answer = LocationAuthorization::answer();
                const bool answered = answer != seenAnswer_;
                seenAnswer_ = answer;
                if (answered || due_) checkService();
            }));
        failureObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
            LocationManager::serviceUnavailableNotification(), [this](const std::string&, const Value&) {
                if (due_) checkService();
            }));
    }
}

bool LocationVerification::offerLocationSettings() {
    if (waiting_) return true;
    if (!host_.presenter || !host_.presenter()) return false;
    auto alert = std::make_shared<ui::AlertController>(
        localizedString("Verify Location"),
        localizedString("I can't determine your current location.  Would you like to verify it?"));
    auto goToSettings = host_.goToLocationSettings;
    alert->addAction(ui::AlertAction(localizedString("Location Settings"),
                                     ui::AlertAction::Style::defaultStyle,
                                     [goToSettings](const ui::AlertAction&) {
                                         if (goToSettings) goToSettings();
                                     }));
    // Cancel is what Esc chooses on a desktop.
    alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::cancel));
    waiting_ = alert;
    if (presentWhenFree()) return true;
    waitTimer_ = Timer::scheduled(kWaitInterval, true, [this](Timer& timer) {
        if (presentWhenFree()) timer.invalidate();
    });
    return true;
}

// Presents the waiting alert unless a text field is being edited or the presenter shows another screen;
// true when nothing waits any more (shown, or no longer called for: a position came, or a place was set).
bool LocationVerification::presentWhenFree() {
    if (!waiting_) return true;
    if (!followsServicesWithoutPosition()) {
        waiting_.reset();
        return true;
    }
    ui::ViewController* presenter = host_.presenter ? host_.presenter() : nullptr;
    if (!presenter || presenter->presentedViewController()) return false;
    const QWidget* focus = QApplication::focusWidget();
    const bool editing = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                         qobject_cast<const QPlainTextEdit*>(focus) ||
                         qobject_cast<const QAbstractSpinBox*>(focus);
    if (editing) return false;
    auto alert = std::move(waiting_);
    waiting_.reset();
    presenter->present(alert, true);
    return true;
}

} // namespace orvella
