/*
 * Drives the location step of onboarding. Continue either leads on or, while the authorisation is
 * still undetermined, raises an allow/deny alert. While the screen is shown it observes
 * authorisation-change notifications, so the alert's answer reaches
 * locationManagerDidChangeAuthorizationStatus and from there nextScreen, which pushes the
 * notification request screen at most once.
 */
#include "screens/LocationRequestViewController.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/AppInfo.h"
#include "platform/LocationManager.h"
#include "screens/NotificationRequestViewController.h"
#include "screens/RequestPage.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella {

LocationRequestViewController::LocationRequestViewController() = default;

LocationRequestViewController::~LocationRequestViewController() {
    // Covers the case where the screen goes away without viewWillDisappear having removed the
    // observer first.
    if (observer_) NotificationCenter::shared().removeObserver(observer_);
}

void LocationRequestViewController::loadView() {
    // The shared request page is built here, and its widgets are kept so the texts and the chevron
    // can be set later; its continue button calls nextTapped.
    RequestPage page = makeRequestPage([this] { nextTapped(); });
    appNameLabel = page.appNameLabel;
    messageLabel = page.messageLabel;
    continueButton = page.continueButton;
    setView(page.root);
}

void LocationRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(localizedString("Location"));
    messageLabel->setText(withAppName(localizedString("$LOCATION_REQUEST_MESSAGE"), AppInfo::appFullName()));
    appNameLabel->setText(AppInfo::appFullName());
}

void LocationRequestViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Registers once per appearance; viewWillDisappear resets observer_ to 0, so the next
    // appearance registers again. The weak pointer keeps the callback from holding the controller
    // alive, and a controller that is already gone is ignored.
    if (!observer_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        observer_ = NotificationCenter::shared().addMainObserver(
            LocationAuthorization::changedNotification(), [weak](const std::string&, const Value&) {
                if (auto self = std::static_pointer_cast<LocationRequestViewController>(weak.lock()))
                    self->locationManagerDidChangeAuthorizationStatus(LocationAuthorization::status());
            });
    }
    // Read on every appearance, so the chevron points in whichever reading direction is in force
    // at that moment.
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    continueImageName_ = rightToLeft ? "chevron-left" : "chevron-right";
    continueButton->setImage(requestChevron(continueImageName_, rightToLeft));
}

void LocationRequestViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (observer_) NotificationCenter::shared().removeObserver(observer_);
    observer_ = 0;
}

void LocationRequestViewController::nextTapped() {
    // Already answered, whether allowed or not: no prompt, straight on to the next screen.
    if (LocationAuthorization::status() != LocationAuthorizationStatus::notDetermined) {
        nextScreen();
        return;
    }
    askForPermission();
}

// The desktop's stand-in for the system's permission prompt; the answer is stored and announced, and the
// announcement leads on.
void LocationRequestViewController::askForPermission() {
    // If an alert is already shown, a repeated tap does not stack a second one.
    if (presentedViewController()) return;
    auto alert = std::make_shared<ui::AlertController>(
        localizedString("Location Services"),
        withAppName(localizedString("$LOCATION_PERMISSION_PROMPT"), AppInfo::appName()));
    alert->addAction(ui::AlertAction(
        localizedString("Don't Allow"), ui::AlertAction::Style::cancel, [](const ui::AlertAction&) {
            LocationAuthorization::setAnswer(LocationAuthorizationStatus::denied);
        }));
    alert->addAction(ui::AlertAction(
        localizedString("Allow"), ui::AlertAction::Style::defaultStyle, [](const ui::AlertAction&) {
            LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
            // Positions from now on, not only from the next launch.
            LocationManager::shared().start();
        }));
    present(alert, true);
}

void LocationRequestViewController::locationManagerDidChangeAuthorizationStatus(
    LocationAuthorizationStatus status) {
    // Only a real answer leads on; a change back to undetermined leaves the screen where it is.
    if (status == LocationAuthorizationStatus::notDetermined) return;
    nextScreen();
}

void LocationRequestViewController::nextScreen() {
    auto* navigation = navigationController();
    // Without a navigation stack there is nowhere to push, so nothing happens.
    if (!navigation) return;
    // One notification request screen at most, however many answers arrive.
    if (dynamic_cast<NotificationRequestViewController*>(navigation->topViewController())) return;
    navigation->pushViewController(std::make_shared<NotificationRequestViewController>(), true);
}

} // namespace orvella
