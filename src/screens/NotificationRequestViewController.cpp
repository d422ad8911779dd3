#include "screens/NotificationRequestViewController.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "events/NotificationWorker.h"
#include "foundation/Localization.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/RequestPage.h"
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

NotificationRequestViewController::NotificationRequestViewController() = default;

void NotificationRequestViewController::loadView() {
    RequestPage page = makeRequestPage([this] { nextTapped(); });
    appNameLabel = page.appNameLabel;
    messageLabel = page.messageLabel;
    continueButton = page.continueButton;
    setView(page.root);
}

void NotificationRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(localizedString("Notifications"));
    messageLabel->setText(withAppName(localizedString("$NOTIFICATION_REQUEST_MESSAGE"), AppInfo::appName()));
    appNameLabel->setText(AppInfo::appFullName());
}

void NotificationRequestViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    continueImageName_ = rightToLeft ? "chevron-left" : "chevron-right";
    continueButton->setImage(requestChevron(continueImageName_, rightToLeft));
}

void NotificationRequestViewController::nextTapped() {
    auto center = LocalNotificationCenter::current();
    if (!center) {
        dismissAnimated(true);
        return;
    }
    center->setDelegate(&NotificationWorker::shared());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Whatever the answer, the onboarding ends.
    center->requestAuthorization([weak](bool, const std::string&) {
        runOnMain([weak] {
            if (auto self = weak.lock()) self->dismissAnimated(true);
        });
    });
    // A desktop application has no remote notifications to register for.
}

} // namespace orvella
