/*
 * Builds the planet page with a "Labels" heading and a single "Names" switch bound to the sky
 * view's planetLabelsFlag field. Each appearance translates every caption in the view through
 * localizeView and sets the switch from the flag. Flipping the switch writes the flag straight
 * back, with no further call.
 */
#include "screens/settings/PlanetSettingsViewController.h"

#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "screens/settings/SettingsRows.h"
#include "ui/Label.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

PlanetSettingsViewController::PlanetSettingsViewController() = default;

QWidget* PlanetSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    appearanceTitle = addCaption(column, "Labels");
    SwitchRow names = addSwitchRow(column, "Names");
    planetNamesLabel = names.label;
    labelsSwitch = names.control;
    // The lambda reads labelsSwitch when it runs, so the handler always acts on the switch that
    // makeContentView stored.
    labelsSwitch->addAction(ui::ControlEvent::valueChanged, [this] { switchPlanetLabels(*labelsSwitch); });
    return content;
}

void PlanetSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void PlanetSettingsViewController::localize() {
    setTitle(localizedString("Planets"));
    localizeView(view());
}

void PlanetSettingsViewController::update() {
    // Reads the shared sky view each time, so a flag changed elsewhere shows when the page
    // reappears.
    labelsSwitch->setOn(SkyViewController::shared()->planetLabelsFlag);
}

void PlanetSettingsViewController::switchPlanetLabels(ui::Switch& sender) {
    SkyViewController::shared()->planetLabelsFlag = sender.isOn();
}

} // namespace orvella
