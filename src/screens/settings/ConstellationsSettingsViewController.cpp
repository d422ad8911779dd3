/*
 * Runs the Constellations page. Five switch rows write straight into the shared sky view's
 * constellation flags, and a table four rows tall picks the line style. update copies the flags
 * back into the switches on each appearance and hides the art row when no constellation textures
 * exist. Picking a style stores it, drops a selected constellation, reloads the constellations and
 * renames the original-names caption: Chinese Names for the Chinese style and Latin Names for the
 * others.
 */
#include "screens/settings/ConstellationsSettingsViewController.h"

#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "screens/settings/SettingsRows.h"
#include "sky/Constellation.h"
#include "ui/Label.h"
#include "ui/QtConversion.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Label.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// Each style row is this tall, and the table is fixed at four rows' height so that the styles show
// without scrolling.
constexpr int kStyleRowHeight = 44;

} // namespace

ConstellationsSettingsViewController::ConstellationsSettingsViewController() = default;

// Rows 1 to 3 have their own titles; row 0 and any other row get Vintor.
const char* ConstellationsSettingsViewController::styleTitleKey(int row) {
    switch (row) {
    case 1:
        return "Quelmark";
    case 2:
        return "Classic";
    case 3:
        return "Chinese";
    default:
        return "Vintor";
    }
}

ConstellationLineStyle ConstellationsSettingsViewController::styleOfRow(int row) {
    // A row from 0 to 3 is cast to the style with that value, and any other row gives vintor.
    // viewDidLoad selects the row by the style's integer value, so rows and styles share their
    // numbering.
    return row >= 0 && row <= 3 ? ConstellationLineStyle(row) : ConstellationLineStyle::vintor;
}

QWidget* ConstellationsSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    SwitchRow lines = addSwitchRow(column, "Lines");
    linesLabel = lines.label;
    linesSwitch = lines.control;
    SwitchRow names = addSwitchRow(column, "Names");
    namesLabel = names.label;
    namesSwitch = names.control;
    SwitchRow original = addSwitchRow(column, "Latin Names");
    originalNamesLabel = original.label;
    originalNamesLabel->setTextKey(std::nullopt); // its text follows the figure set
    latinNamesSwitch = original.control;
    SwitchRow art = addSwitchRow(column, "Art");
    // The whole art row is kept so that update can hide it when there are no textures.
    artRow = art.row;
    artSwitch = art.control;
    // Only the boundaries switch is kept; its caption is not touched again.
    boundaries = addSwitchRow(column, "Boundaries").control;

    addCaption(column, "Lines Style");
    tableView = new ui::TableView(ui::TableView::Style::plain, content);
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::none);
    tableView->setBackgroundColor(std::nullopt);
    tableView->setFixedHeight(4 * kStyleRowHeight);
    column->addWidget(tableView);

    linesSwitch->addAction(ui::ControlEvent::valueChanged, [this] { switchLines(*linesSwitch); });
    namesSwitch->addAction(ui::ControlEvent::valueChanged, [this] { switchLabels(*namesSwitch); });
    latinNamesSwitch->addAction(ui::ControlEvent::valueChanged,
                                [this] { switchLatinNames(*latinNamesSwitch); });
    artSwitch->addAction(ui::ControlEvent::valueChanged, [this] { switchArt(*artSwitch); });
    boundaries->addAction(ui::ControlEvent::valueChanged, [this] { switchBoundaries(*boundaries); });
    return content;
}

void ConstellationsSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    localizeView(view());
    // The table is reloaded before the selection so that the row to select exists.
    tableView->reloadData();
    tableView->selectRow({0, int(Constellation::linesStyle())}, false);
}

void ConstellationsSettingsViewController::viewWillAppear(bool animated) {
    localize();
    update();
    SettingsSubScreenViewController::viewWillAppear(animated);
}

void ConstellationsSettingsViewController::localize() {
    setTitle(localizedString("Constellations"));
    namesLabel->setText(localizedString("Names"));
    linesLabel->setText(localizedString("Lines"));
}

void ConstellationsSettingsViewController::update() {
    auto sky = SkyViewController::shared();
    linesSwitch->setOn(sky->constellationLinesFlag);
    setOriginalLanguage();
    namesSwitch->setOn(sky->constellationLabelsFlag);
    latinNamesSwitch->setOn(sky->latinConstellationNamesFlag);
    boundaries->setOn(sky->constellationBoundariesFlag);
    // The art row is shown only when constellation textures exist, and only then is its flag
    // copied into the switch.
    if (Constellation::haveTextures()) {
        artRow->setVisible(true);
        artSwitch->setOn(sky->constellationArtFlag);
    } else {
        artRow->setVisible(false);
    }
}

void ConstellationsSettingsViewController::setOriginalLanguage() {
    // Only the caption changes; the switch under it still sets latinConstellationNamesFlag.
    originalNamesLabel->setText(localizedString(
        Constellation::linesStyle() == ConstellationLineStyle::chinese ? "Chinese Names" : "Latin Names"));
}

void ConstellationsSettingsViewController::switchLines(ui::Switch& sender) {
    SkyViewController::shared()->constellationLinesFlag = sender.isOn();
}

void ConstellationsSettingsViewController::switchLabels(ui::Switch& sender) {
    SkyViewController::shared()->constellationLabelsFlag = sender.isOn();
}

void ConstellationsSettingsViewController::switchLatinNames(ui::Switch& sender) {
    SkyViewController::shared()->latinConstellationNamesFlag = sender.isOn();
}

void ConstellationsSettingsViewController::switchArt(ui::Switch& sender) {
    SkyViewController::shared()->constellationArtFlag = sender.isOn();
}

void ConstellationsSettingsViewController::switchBoundaries(ui::Switch& sender) {
    SkyViewController::shared()->constellationBoundariesFlag = sender.isOn();
}

ui::TableCell* ConstellationsSettingsViewController::cellForRow(ui::TableView& table,
                                                                ui::IndexPath indexPath) {
    ui::TableCell* cell = table.dequeueReusableCell("cell");
    // Cells are reused under the "cell" identifier and made only when none is free, so every
    // property below is set on each call, whether the cell is reused or new.
    if (!cell) cell = new ui::TableCell(ui::CellStyle::defaultStyle, "cell");
    cell->setMinimumHeight(kStyleRowHeight);
    cell->textLabel()->setFont(toQFont(Font::system(18)));
    cell->textLabel()->setText(localizedString(styleTitleKey(indexPath.row)));
    cell->textLabel()->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    // Clear backgrounds let the page's colour show through; only a selected row gets the palette's
    // medium colour.
    cell->setBackgroundColor(std::nullopt);
    cell->contentView()->setBackgroundColor(std::nullopt);
    auto* selected = new ui::View();
    selected->setBackgroundColor(toQColor(StyleColors::primaryMediumFixed()));
    cell->setSelectedBackgroundView(selected);
    return cell;
}

void ConstellationsSettingsViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    Constellation::setLinesStyle(styleOfRow(indexPath.row));
    auto sky = SkyViewController::shared();
    // A selected constellation is dropped before the set is reloaded in the new style, so the
    // selection does not point at an object from the old set.
    if (std::dynamic_pointer_cast<Constellation>(sky->selectedObject())) sky->setSelectedObject(nullptr);
    Constellation::loadConstellations();
    // The caption is renamed because the Chinese style switches it to Chinese Names.
    setOriginalLanguage();
}

} // namespace orvella
