/*
 * Lays out a magnitude slider and three switches in one column, then ties each control to one
 * field of the shared sky view controller. Handlers attached in viewDidLoad write a control's
 * value into its field as the control changes. On each viewWillAppear, update copies the fields
 * back into the controls, so the screen shows values that were changed elsewhere. Both the
 * handlers and update dereference the control pointers that makeContentView stores, so
 * makeContentView must have run first.
 */
#include "screens/settings/DeepSkySettingsViewController.h"

#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "screens/settings/SettingsRows.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

DeepSkySettingsViewController::DeepSkySettingsViewController() = default;

QWidget* DeepSkySettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    // The row helper returns a row, and .control picks the slider out of it. The slider's range is
    // -4 to 4 magnitudes.
    limitingMagnitudeSlider =
        addSliderRow(column, "Limiting Magnitude", kMinimumOffset, kMaximumOffset).control;
    symbolSwitch = addSwitchRow(column, "Symbols").control;
    pictureSwitch = addSwitchRow(column, "Pictures").control;
    namesSwitch = addSwitchRow(column, "Names").control;
    return content;
}

void DeepSkySettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    // Each handler lives as long as its control.
    attachClosure(limitingMagnitudeSlider, ui::ControlEvent::valueChanged, [this] {
        // The slider's float is widened to the double that the sky view keeps. For example, a
        // value of 1.5 shows objects 1.5 magnitudes fainter than the derived limit.
        SkyViewController::shared()->deepSkyLimitingMagnitudeParameter =
            double(limitingMagnitudeSlider->value());
    });
    attachClosure(symbolSwitch, ui::ControlEvent::valueChanged,
                  [this] { SkyViewController::shared()->deepSkyAbstractFlag = symbolSwitch->isOn(); });
    attachClosure(pictureSwitch, ui::ControlEvent::valueChanged,
                  [this] { SkyViewController::shared()->deepSkyRealisticFlag = pictureSwitch->isOn(); });
    attachClosure(namesSwitch, ui::ControlEvent::valueChanged,
                  [this] { SkyViewController::shared()->deepSkyObjectNames = namesSwitch->isOn(); });
}

void DeepSkySettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void DeepSkySettingsViewController::localize() {
    setTitle(localizedString("Deep SKy"));
    localizeView(view());
}

void DeepSkySettingsViewController::update() {
    auto sky = SkyViewController::shared();
    symbolSwitch->setOn(sky->deepSkyAbstractFlag);
    pictureSwitch->setOn(sky->deepSkyRealisticFlag);
    namesSwitch->setOn(sky->deepSkyObjectNames);
    // The value is narrowed back to float for the slider.
    limitingMagnitudeSlider->setValue(float(sky->deepSkyLimitingMagnitudeParameter));
}

} // namespace orvella
