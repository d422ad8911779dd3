/*
 * Shows a settings menu as a table. loadView fills a background view with the table, and
 * viewDidLoad makes this controller its data source and delegate. viewWillAppear runs localize
 * before the base, so each time the menu comes up the title is translated, the entries are
 * re-sorted by SettingsEntry's operator< and the table is reloaded. cellForRow and didSelectRow
 * both index entries by row, so rows follow the current sorted order.
 */
#include "screens/settings/SettingsViewController.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella {

SettingsViewController::SettingsViewController() = default;

void SettingsViewController::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    tableView = fillWithTable(root);
    setView(root);
}

void SettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    useOrvellaStyle(*tableView);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    addCloseButton(shared_from_this());
}

void SettingsViewController::viewWillAppear(bool animated) {
    localize();
    ViewController::viewWillAppear(animated);
}

void SettingsViewController::localize() {
    setTitle(localizedString(titleKey));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SettingsEntryPtr& a, const SettingsEntryPtr& b) { return *a < *b; });
    // Null before the view loads; the sort alone still happens then.
    if (tableView) tableView->reloadData();
}

ui::TableCell* SettingsViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    // at() throws on a row outside entries instead of reading past the vector.
    const SettingsEntry& entry = *entries.at(std::size_t(indexPath.row));
    TableViewCell* cell = TableViewCell::withText(entry.title(), entry.image(), "", table);
    // Icons get a corner radius of 10, and clipping makes the image itself follow the rounded
    // corners.
    setCornerRadius(cell->thumbnailImageView(), 10);
    cell->thumbnailImageView()->setClipsToBounds(true);
    return cell;
}

void SettingsViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    auto* navigation = navigationController();
    // Without a navigation controller, or for a row out of range, the tap does nothing.
    if (!navigation || indexPath.row < 0 || std::size_t(indexPath.row) >= entries.size()) return;
    // A null screen from makeViewController pushes nothing.
    if (auto screen = entries[std::size_t(indexPath.row)]->makeViewController())
        navigation->pushViewController(screen, true);
}

} // namespace orvella
