/*
 * Sound sub-screen: a single switch row whose change copies the switch's state into soundFlag.
 * Each time the screen appears, the texts are rewritten and the switch is set back from soundFlag.
 */
#include "screens/settings/SoundSettingsViewController.h"

#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/Settings.h"
#include "screens/settings/SettingsRows.h"
#include "ui/Label.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

SoundSettingsViewController::SoundSettingsViewController() = default;

QWidget* SoundSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    QWidget* content = makeColumn(&column);
    const SwitchRow row = addSwitchRow(column, "Sound");
    soundLabel = row.label;
    soundSwitch = row.control;
    // The switch is captured by value so the handler passes the very control that fired.
    ui::Switch* sw = soundSwitch;
    soundSwitch->addAction(ui::ControlEvent::valueChanged, [this, sw] { switchTappedWithSender(*sw); });
    return content;
}

void SoundSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void SoundSettingsViewController::localize() {
    setTitle(localizedString("Sound"));
    // soundLabel exists only after makeContentView, so before the view loads only the title is
    // set.
    if (isViewLoaded()) soundLabel->setText(localizedString("Sound"));
}

void SoundSettingsViewController::update() {
    soundSwitch->setOn(soundFlag);
}

void SoundSettingsViewController::switchTappedWithSender(ui::Switch& sender) {
    soundFlag = sender.isOn();
}

} // namespace orvella
