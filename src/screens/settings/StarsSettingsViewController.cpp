/*
 * Star sub-screen: a slider for the limiting-magnitude offset, spanning kMinimumOffset to
 * kMaximumOffset, and a switch for star names. Both write straight into the shared sky view
 * controller on every change. update reads the same two fields back each time the screen appears.
 */
#include "screens/settings/StarsSettingsViewController.h"

#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "screens/settings/SettingsRows.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

StarsSettingsViewController::StarsSettingsViewController() = default;

QWidget* StarsSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    // Only the controls are kept; the rows' captions stay inside the column.
    starsSlider = addSliderRow(column, "Limiting Magnitude", kMinimumOffset, kMaximumOffset).control;
    starLabelsSwitch = addSwitchRow(column, "Names").control;
    starsSlider->addAction(ui::ControlEvent::valueChanged, [this] { slideLimitingMagnitude(*starsSlider); });
    starLabelsSwitch->addAction(ui::ControlEvent::valueChanged,
                                [this] { switchStarLabels(*starLabelsSwitch); });
    return content;
}

void StarsSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void StarsSettingsViewController::localize() {
    setTitle(localizedString("Stars"));
    // Called only after loading here (from viewDidLoad, the language observer and viewWillAppear),
    // so view() is the loaded root.
    localizeView(view());
}

void StarsSettingsViewController::update() {
    auto sky = SkyViewController::shared();
    // The sky keeps a double and the slider a float, so the shown value may round.
    starsSlider->setValue(float(sky->starLimitingMagnitudeParameter));
    starLabelsSwitch->setOn(sky->starLabelsFlag);
}

void StarsSettingsViewController::slideLimitingMagnitude(ui::Slider& slider) {
    // Each valueChanged event writes through at once; nothing is buffered here.
    SkyViewController::shared()->starLimitingMagnitudeParameter = double(slider.value());
}

void StarsSettingsViewController::switchStarLabels(ui::Switch& sender) {
    SkyViewController::shared()->starLabelsFlag = sender.isOn();
}

} // namespace orvella
