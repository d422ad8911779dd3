#include "screens/LocationRequestViewController.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/AppInfo.h"
#include "screens/NotificationRequestViewController.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// The bundle image of that name, or a drawn chevron when the bundle has none.
QImage chevron(const std::string& name, bool pointsLeft) {
    QImage image = ui::imageNamed(name);
    if (!image.isNull()) return image;
    image = QImage(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(pointsLeft ? 15 : 9, 5);
    path.lineTo(pointsLeft ? 8 : 16, 12);
    path.lineTo(pointsLeft ? 15 : 9, 19);
    painter.drawPath(path);
    return image;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

LocationRequestViewController::LocationRequestViewController() = default;

LocationRequestViewController::~LocationRequestViewController() {
    if (observer_) NotificationCenter::shared().removeObserver(observer_);
}

void LocationRequestViewController::loadView() {
    auto* root = new ui::View();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    appNameLabel = new ui::Label(root);
    appNameLabel->setAlignment(Qt::AlignCenter);
    QFont big = appNameLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    appNameLabel->setFont(big);
    messageLabel = new ui::Label(root);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    continueButton = new ui::Button(root);
    layout->addStretch(1);
    layout->addWidget(appNameLabel);
    layout->addWidget(messageLabel);
    layout->addStretch(1);
    layout->addWidget(continueButton, 0, Qt::AlignHCenter);
    continueButton->addAction(ui::ControlEvent::touchUpInside, [this] { nextTapped(); });
    setView(root);
}

void LocationRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(localizedString("Location"));
    messageLabel->setText(
        replaceAll(localizedString("$LOCATION_REQUEST_MESSAGE"), "$APP_NAME", AppInfo::appFullName()));
    appNameLabel->setText(AppInfo::appFullName());
}

void LocationRequestViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!observer_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        observer_ = NotificationCenter::shared().addMainObserver(
            LocationAuthorization::changedNotification(), [weak](const std::string&, const Value&) {
                if (auto self = std::static_pointer_cast<LocationRequestViewController>(weak.lock()))
                    self->locationManagerDidChangeAuthorizationStatus(LocationAuthorization::status());
            });
    }
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    continueImageName_ = rightToLeft ? "chevron-left" : "chevron-right";
    continueButton->setImage(chevron(continueImageName_, rightToLeft));
}

void LocationRequestViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (observer_) NotificationCenter::shared().removeObserver(observer_);
    observer_ = 0;
}

void LocationRequestViewController::nextTapped() {
    if (LocationAuthorization::status() != LocationAuthorizationStatus::notDetermined) {
        nextScreen();
        return;
    }
    askForPermission();
}

// The desktop's stand-in for the system's permission prompt; the answer is stored and announced, and the
// announcement leads on.
void LocationRequestViewController::askForPermission() {
    if (presentedViewController()) return;
    auto alert = std::make_shared<ui::AlertController>(
        localizedString("Location Services"),
        replaceAll(localizedString("$LOCATION_PERMISSION_PROMPT"), "$APP_NAME", AppInfo::appName()));
    alert->addAction(ui::AlertAction(
        localizedString("Don't Allow"), ui::AlertAction::Style::cancel, [](const ui::AlertAction&) {
            LocationAuthorization::setAnswer(LocationAuthorizationStatus::denied);
        }));
    alert->addAction(ui::AlertAction(
        localizedString("Allow"), ui::AlertAction::Style::defaultStyle, [](const ui::AlertAction&) {
            LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
        }));
    present(alert, true);
}

void LocationRequestViewController::locationManagerDidChangeAuthorizationStatus(
    LocationAuthorizationStatus status) {
    if (status == LocationAuthorizationStatus::notDetermined) return;
    nextScreen();
}

void LocationRequestViewController::nextScreen() {
    auto* navigation = navigationController();
    if (!navigation) return;
    // One notification request screen at most, however many answers arrive.
    if (dynamic_cast<NotificationRequestViewController*>(navigation->topViewController())) return;
    navigation->pushViewController(std::make_shared<NotificationRequestViewController>(), true);
}

} // namespace orvella
