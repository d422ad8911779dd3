/*
 * Builds a vertical stack of six LabeledSwitch rows. Each row holds a write function in
 * onChangeFunction, and the row's switch reports valueChanged to the row's switchTapped. Five rows
 * write a bool field of the shared sky view controller through a pointer-to-member; the Telrad row
 * writes the renderer's options instead. On each viewWillAppear, update reads the same six values
 * back into the switches. makeContentView must create the stack before viewDidLoad fills it.
 */
#include "screens/settings/GridSettingsViewController.h"

#include <functional>

#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "ui/LabeledSwitch.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// A sky view field that a row edits.
using Field = bool SkyViewController::*;

} // namespace

GridSettingsViewController::GridSettingsViewController() = default;

QWidget* GridSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    // The stack is created empty here; viewDidLoad adds the rows.
    switchStack = new ui::StackView(content);
    switchStack->setAxis(ui::StackView::Axis::vertical);
    switchStack->setSpacing(14);
    column->addWidget(switchStack);
    return content;
}

void GridSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    // The new row is stored through the reference into the matching member pointer, which update
    // reads later.
    auto addRow = [this](LabeledSwitch*& field, const char* titleKey, std::function<void(bool)> write) {
        field = new LabeledSwitch(std::string(titleKey), false, switchStack);
        field->onChangeFunction = std::move(write);
        // The lambda copies the row pointer rather than capturing field, because field is a
        // reference that lives only for this call.
        LabeledSwitch* row = field;
        row->switch_()->addAction(ui::ControlEvent::valueChanged, [row] { row->switchTapped(); });
        switchStack->addArrangedSubview(row);
        row->localize();
    };
    auto skyField = [](Field member) {
        // For example, with &SkyViewController::eclipticFlag the returned function sets
        // shared()->eclipticFlag to the switch state. shared() is looked up at each write, not
        // when the row is made.
        return [member](bool on) { (*SkyViewController::shared()).*member = on; };
    };
    addRow(celestialGridSwitch, "Equatorial", skyField(&SkyViewController::equatorialGridFlag));
    addRow(eclipticGridSwitch, "Ecliptic", skyField(&SkyViewController::eclipticGridFlag));
    addRow(galacticGridSwitch, "Galactic", skyField(&SkyViewController::galacticGridFlag));
    addRow(altazGridSwitch, "Altazimuthal", skyField(&SkyViewController::altazimuthalGridFlag));
    addRow(eclipticSwitch, "Ecliptic Line", skyField(&SkyViewController::eclipticFlag));
    addRow(telradSwitch, "Telrad", [](bool on) {
        // Without a renderer (no GPU view yet) there is nothing to write.
        if (auto& renderer = SkyViewController::shared()->renderer) renderer->options.shouldRenderTelrad = on;
    });
}

void GridSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void GridSettingsViewController::localize() {
    setTitle(localizedString("Grids"));
    localizeView(view());
}

void GridSettingsViewController::update() {
    auto sky = SkyViewController::shared();
    celestialGridSwitch->switch_()->setOn(sky->equatorialGridFlag);
    eclipticGridSwitch->switch_()->setOn(sky->eclipticGridFlag);
    galacticGridSwitch->switch_()->setOn(sky->galacticGridFlag);
    altazGridSwitch->switch_()->setOn(sky->altazimuthalGridFlag);
    eclipticSwitch->switch_()->setOn(sky->eclipticFlag);
    // When there is no renderer, the Telrad switch shows off.
    telradSwitch->switch_()->setOn(sky->renderer && sky->renderer->options.shouldRenderTelrad);
}

} // namespace orvella
