/*
 * Units sub-screen: three choice buttons in a container, one per measurement system, acting as a
 * radio group. viewDidLoad highlights the button of the stored system. A tap highlights the tapped
 * button and stores its system at once through MeasurementSettings. localize sets the three titles
 * once the view exists.
 */
#include "screens/settings/UnitsSettingsViewController.h"

#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/MeasurementSettings.h"
#include "ui/kit/Button.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// Background of the highlighted button; kOtherColor is the near-black of the other two.
const QColor kChosenColor(0x46, 0x46, 0x5f);
const QColor kOtherColor(10, 10, 14);

ui::Button* makeChoice(QWidget* parent) {
    auto* button = new ui::Button(parent);
    button->setTitleColor(Qt::white);
    // Each choice is at least 44 high.
    button->setMinimumHeight(44);
    return button;
}

} // namespace

UnitsSettingsViewController::UnitsSettingsViewController() = default;

QWidget* UnitsSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    QWidget* content = makeColumn(&column);
    buttonContainer = new ui::View(content);
    auto* layout = new QVBoxLayout(buttonContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    systemButton = makeChoice(buttonContainer);
    metricButton = makeChoice(buttonContainer);
    usButton = makeChoice(buttonContainer);
    // One handler serves all three buttons; each lambda captures its own button so the tap names
    // which one it was.
    for (ui::Button* button : {systemButton, metricButton, usButton}) {
        button->addAction(ui::ControlEvent::touchUpInside,
                          [this, button] { buttonTappedWithButton(button); });
        layout->addWidget(button);
    }
    column->addWidget(buttonContainer);
    return content;
}

void UnitsSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    // A stored value matching none of the cases leaves every button unhighlighted.
    switch (MeasurementSettings::storedMeasurementSystem()) {
    case MeasurementSystem::metric:
        selectWithButton(metricButton);
        break;
    case MeasurementSystem::usCustomary:
        selectWithButton(usButton);
        break;
    case MeasurementSystem::systemDefault:
        selectWithButton(systemButton);
        break;
    }
}

void UnitsSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
}

void UnitsSettingsViewController::localize() {
    setTitle(localizedString("Units"));
    // The buttons exist only after loading, so before that only the title is set.
    if (!isViewLoaded()) return;
    systemButton->setTitle(localizedString("System Default"));
    metricButton->setTitle(localizedString("Metric System"));
    usButton->setTitle(localizedString("U.S. Customary System"));
}

void UnitsSettingsViewController::selectWithButton(ui::Button* button) {
    for (ui::Button* each : {systemButton, metricButton, usButton}) {
        // Buttons are compared by pointer; a null button leaves all three drawn as not chosen.
        const bool chosen = each == button;
        each->setBackgroundColor(chosen ? kChosenColor : kOtherColor);
        QFont font = each->font();
        // Every button gets size 17 on each selection, bold only when chosen.
        font.setPointSizeF(17);
        font.setBold(chosen);
        each->setFont(font);
    }
}

void UnitsSettingsViewController::buttonTappedWithButton(ui::Button* button) {
    selectWithButton(button);
    // Any button other than metric and U.S., the system button included, stores systemDefault.
    if (button == metricButton)
        MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem::metric);
    else if (button == usButton)
        MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem::usCustomary);
    else
        MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem::systemDefault);
}

} // namespace orvella
