#include "app/services/LocationVerification.h"

#include "astro/Location.h"
#include "foundation/Localization.h"
#include "foundation/SharedSlot.h"
#include "foundation/Time.h"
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
}

void LocationVerification::setup() {
    setup(now());
}

void LocationVerification::setup(Date now) {
    auto& defaults = UserDefaults::standard();
    // Never checked, or something other than a date stored: the distant past.
    const std::optional<Date> last = defaults.dateValue(kLastCheckKey);
    if (!last || now.secondsSinceReferenceDate - last->secondsSinceReferenceDate > kCheckInterval) {
        if (timer_) timer_->invalidate();
        timer_ = Timer::scheduled(kDelay, false, [this](Timer&) { checkLocation(); });
    }
    defaults.set(kLastCheckKey, Value(now));
}

bool LocationVerification::checkLocation() {
    auto location = Location::current();
    if (!location || !location->useLocationManager) return false;
    if (LocationManager::shared().location()) return false;
    ui::ViewController* presenter = host_.presenter ? host_.presenter() : nullptr;
    if (!presenter) return false;
    auto alert = std::make_shared<ui::AlertController>(
        localizedString("Verify Location"),
        localizedString("I can't determine your current location.  Would you like to verify it?"));
    auto goToSettings = host_.goToLocationSettings;
    alert->addAction(ui::AlertAction(localizedString("Location Settings"),
                                     ui::AlertAction::Style::defaultStyle,
                                     [goToSettings](const ui::AlertAction&) {
                                         if (goToSettings) goToSettings();
                                     }));
    alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::defaultStyle));
    presenter->present(alert, true);
    return true;
}

} // namespace orvella
