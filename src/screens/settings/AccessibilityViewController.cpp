/*
 * Builds the Accessibility page, a single tinted row with a caption and a switch for large fonts.
 * The switch writes the setting through toggleLargeFontsWithSender, and update reads it back from
 * Styles on each appearance, so a change made elsewhere shows when the page returns.
 */
#include "screens/settings/AccessibilityViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "screens/settings/TintedRow.h"
#include "ui/Label.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

AccessibilityViewController::AccessibilityViewController() = default;

QWidget* AccessibilityViewController::makeContentView() {
    auto* content = new TintedRow();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);

    mainStackView = new ui::StackView(content);
    mainStackView->setAxis(ui::StackView::Axis::vertical);
    mainStackView->setAlignment(ui::StackView::Alignment::fill);
    // Centred, 400 points wide where the screen allows.
    mainStackView->setMaximumWidth(400);
    // Stretches of 1 on each side against 100 for the column: on a narrow page the column takes
    // nearly all the width, and on a wide one it stops at 400 while the equal side stretches
    // centre it.
    auto* centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(mainStackView, 100);
    centre->addStretch(1);
    layout->addLayout(centre);
    // The trailing stretch keeps the column at the top of the page.
    layout->addStretch(1);

    largeFontsRow = new ui::StackView(mainStackView);
    largeFontsRow->setAxis(ui::StackView::Axis::horizontal);
    largeFontsRow->setDistribution(ui::StackView::Distribution::equalSpacing);
    // The caption starts as the untranslated key; localize puts the translation in once the view
    // is loaded.
    largeFontsLabel = new Label("Large Fonts", largeFontsRow);
    largeFontsLabel->setFont(QFont("Helvetica", 20));
    largeFontsSwitch = new ui::Switch(largeFontsRow);
    // Registered with the row so that the switch takes the palette's tint.
    content->addTinted(largeFontsSwitch);
    largeFontsSwitch->setOn(Styles::useLargeFonts());
    ui::Switch* sw = largeFontsSwitch;
    largeFontsSwitch->addAction(ui::ControlEvent::valueChanged,
                                [this, sw] { toggleLargeFontsWithSender(*sw); });
    largeFontsRow->addArrangedSubview(largeFontsLabel);
    largeFontsRow->addArrangedSubview(largeFontsSwitch);
    mainStackView->addArrangedSubview(largeFontsRow);
    return content;
}

void AccessibilityViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    update();
}

void AccessibilityViewController::localize() {
    setTitle(localizedString("Accessibility"));
    if (isViewLoaded()) largeFontsLabel->setText(localizedString("Large Fonts"));
}

void AccessibilityViewController::update() {
    largeFontsSwitch->setOn(Styles::useLargeFonts());
}

void AccessibilityViewController::toggleLargeFontsWithSender(ui::Switch& sender) {
    // Sets the multiplier (1.5 or exactly 1) and rebuilds the sky-label styles.
    Styles::setUseLargeFonts(sender.isOn());
}

} // namespace orvella
