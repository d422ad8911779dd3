/*
 * Shows six tick-mark rows, one for each info bar mode from 0 to 5, and moves the tick when a row
 * is chosen. The bar is reached only through the InfoBarLink held in a function-local static.
 * cellForRow reads the bar's mode through that link, and didSelectRow sets the mode through it and
 * also stores it under kModeKey. The table is rebuilt on each viewWillAppear, so the tick follows
 * mode changes made elsewhere.
 */
#include "screens/settings/InfoSettingsViewController.h"

#include "foundation/Localization.h"
#include "platform/UserDefaults.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

InfoSettingsViewController::InfoBarLink& InfoSettingsViewController::infoBar() {
    // This function-local static is created on first use and shared by every instance of the
    // screen.
    static InfoBarLink link;
    return link;
}

InfoSettingsViewController::InfoSettingsViewController()
    : entries{{"None", 0},       {"Time", 1},         {"Location", 2},
              {"Equatorial", 3}, {"Altazimuthal", 4}, {"Frame rate", 5}} {}

void InfoSettingsViewController::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    tableView = fillWithTable(root);
    setView(root);
    // Separators and the table's own background are switched off, so the background added before
    // the table shows through.
    tableView->setSeparatorStyle(ui::TableView::SeparatorStyle::none);
    tableView->setBackgroundColor(std::nullopt);
}

void InfoSettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto close = std::make_shared<ui::BarButtonItem>(ui::imageNamed("close"), ui::BarButtonItem::Style::done,
                                                     [weak](ui::BarButtonItem&) {
                                                         // The weak capture stops the bar button from keeping
                                                         // the screen alive; a tap that arrives after the
                                                         // screen is gone does nothing.
                                                         if (auto self = weak.lock()) closeTapped(*self);
                                                     });
    close->setAccessibilityLabel(localizedString("Close"));
    navigationItem().setRightBarButtonItems({close});
}

void InfoSettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(localizedString("Head-up display"));
    tableView->reloadData();
}

ui::TableCell* InfoSettingsViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const Entry& entry = entries.at(std::size_t(indexPath.row));
    // For example, with the bar in mode 2 only the Location row is ticked.
    const bool ticked = infoBar().mode && infoBar().mode() == entry.mode;
    ui::TableCell* cell = checkmarkCell(table, ticked);
    cell->textLabel()->setText(localizedString(entry.nameKey));
    return cell;
}

void InfoSettingsViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= entries.size()) return;
    const std::int64_t mode = entries[std::size_t(indexPath.row)].mode;
    if (infoBar().setMode) infoBar().setMode(mode);
    UserDefaults::standard().set(kModeKey, Value(mode));
    // The reload redraws every row from the bar's mode, so the tick moves only if setMode changed
    // what mode() reports.
    table.reloadData();
}

} // namespace orvella
