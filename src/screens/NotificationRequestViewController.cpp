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
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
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
    if (pointsLeft) {
        path.moveTo(15, 5);
        path.lineTo(8, 12);
        path.lineTo(15, 19);
    } else {
        path.moveTo(9, 5);
        path.lineTo(16, 12);
        path.lineTo(9, 19);
    }
    painter.drawPath(path);
    return image;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

NotificationRequestViewController::NotificationRequestViewController() = default;

void NotificationRequestViewController::loadView() {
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

void NotificationRequestViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(localizedString("Notifications"));
    messageLabel->setText(
        replaceAll(localizedString("$NOTIFICATION_REQUEST_MESSAGE"), "$APP_NAME", AppInfo::appName()));
    appNameLabel->setText(AppInfo::appFullName());
}

void NotificationRequestViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    const bool rightToLeft = QApplication::layoutDirection() == Qt::RightToLeft;
    continueImageName_ = rightToLeft ? "chevron-left" : "chevron-right";
    continueButton->setImage(chevron(continueImageName_, rightToLeft));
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
