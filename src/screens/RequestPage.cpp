#include "screens/RequestPage.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "ui/Label.h"
#include "ui/kit/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

RequestPage makeRequestPage(std::function<void()> next) {
    RequestPage page;
    page.root = new ui::View();
    auto* layout = new QVBoxLayout(page.root);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Themed labels: readable on the page's dark background in either palette.
    page.appNameLabel = new Label(page.root);
    page.appNameLabel->setAlignment(Qt::AlignCenter);
    QFont big = page.appNameLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    page.appNameLabel->setFont(big);
    page.messageLabel = new Label(page.root);
    page.messageLabel->setWordWrap(true);
    page.messageLabel->setAlignment(Qt::AlignCenter);
    page.continueButton = new ui::Button(page.root);
    layout->addStretch(1);
    layout->addWidget(page.appNameLabel);
    layout->addWidget(page.messageLabel);
    layout->addStretch(1);
    layout->addWidget(page.continueButton, 0, Qt::AlignHCenter);
    page.continueButton->addAction(ui::ControlEvent::touchUpInside, std::move(next));
    // Enter leads on, as the arrow does.
    page.continueButton->setIsDefault(true);
    page.continueButton->setAccessibilityLabel(localizedString("Continue"));
    return page;
}

QImage requestChevron(const std::string& name, bool pointsLeft) {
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

std::string withAppName(std::string text, const std::string& appName) {
    const std::string from = "$APP_NAME";
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + appName.size()))
        text.replace(at, from.size(), appName);
    return text;
}

} // namespace orvella
