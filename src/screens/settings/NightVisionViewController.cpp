/*
 * Builds the night-vision page from a brightness slider row and a red-mode switch row, and routes
 * each control straight to the global setting it stands for. viewWillAppear translates the
 * captions again and then loads the current brightness and red flag into the controls, so changes
 * made elsewhere show each time the page opens.
 */
#include "screens/settings/NightVisionViewController.h"

#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "screens/settings/SettingsRows.h"
#include "screens/settings/WindowBrightness.h"
#include "ui/Label.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

NightVisionViewController::NightVisionViewController() = default;

QWidget* NightVisionViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    QWidget* content = makeColumn(&column);

    // The same floor as the brightness restored at start-up: the screens stay legible.
    const SliderRow brightness = addSliderRow(column, "Brightness", WindowBrightness::kMinimum, 1);
    brightnessLabel = brightness.label;
    brightnessSlider = brightness.control;
    // The lambda captures this copy of the pointer so the handler receives the slider itself as
    // its sender.
    ui::Slider* slider = brightnessSlider;
    brightnessSlider->addAction(ui::ControlEvent::valueChanged,
                                [this, slider] { slideBrightnessWithSender(*slider); });
    column->addWidget(brightnessSlider);

    const SwitchRow redRow = addSwitchRow(column, "Red");
    redLabel = redRow.label;
    redSwitch = redRow.control;
    ui::Switch* red = redSwitch;
    redSwitch->addAction(ui::ControlEvent::valueChanged, [this, red] { switchRedWithSender(*red); });
    return content;
}

void NightVisionViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void NightVisionViewController::localize() {
    setTitle(localizedString("Night Vision"));
    // The title can be set before the view exists, but the labels are only created in
    // makeContentView and are null until then.
    if (!isViewLoaded()) return;
    brightnessLabel->setText(localizedString("Brightness"));
    redLabel->setText(localizedString("Red"));
}

void NightVisionViewController::update() {
    // Assumes the view is loaded, because both controls are null before makeContentView runs.
    brightnessSlider->setValue(WindowBrightness::brightness());
    redSwitch->setOn(Styles::useRedMode());
}

void NightVisionViewController::switchRedWithSender(ui::Switch& sender) {
    Styles::setUseRedMode(sender.isOn());
    // After the flag is stored, updateCurrentStyle is called so the new flag takes effect on the
    // current style.
    Styles::updateCurrentStyle();
}

void NightVisionViewController::slideBrightnessWithSender(ui::Slider& sender) {
    // Runs on every valueChanged event, so the brightness follows the slider while it moves, not
    // only when it is released.
    WindowBrightness::setBrightness(sender.value());
}

} // namespace orvella
