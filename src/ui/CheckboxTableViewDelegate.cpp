#include "ui/CheckboxTableViewDelegate.h"

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/TableViewCell.h"
#include "ui/kit/Label.h"
#include "ui/kit/StackView.h"

namespace orvella {

CheckboxTableViewDelegate::CheckboxTableViewDelegate(std::vector<std::shared_ptr<CheckboxEntry>> entries)
    : entries_(std::move(entries)) {}

ui::TableCell* CheckboxTableViewDelegate::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const CheckboxEntry& e = *entries_.at(std::size_t(indexPath.row));
    auto* cell = dynamic_cast<TableViewCell*>(table.dequeueReusableCell("cell"));
    if (!cell) cell = new TableViewCell(ui::CellStyle::defaultStyle, "cell");
    // The row shows only the built-in text; the thumbnail and title stack stay out of the way.
    cell->mainStackView()->hide();
    cell->textLabel()->setText(localizedString(e.titleKey()));
    if (e.checked()) {
        cell->setBackgroundColor(toQColor(StyleColors::primaryMediumFixed()));
        cell->textLabel()->setFont(toQFont(Font::system(21, FontWeight::heavy)));
        cell->setAccessoryType(ui::CellAccessory::checkmark);
    } else {
        cell->setBackgroundColor(std::nullopt);
        cell->textLabel()->setFont(toQFont(Font::system(21)));
        cell->setAccessoryType(ui::CellAccessory::none);
    }
    cell->setTextColors();
    return cell;
}

void CheckboxTableViewDelegate::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    auto e = entries_.at(std::size_t(indexPath.row));
    if (e->checked()) return;
    e->setChecked(true);
    std::string key = e->titleKey();
    for (auto& other : entries_)
        if (other->titleKey() != key) other->setChecked(false);
    table.deselectRow(indexPath, true);
    table.reloadData();
}

} // namespace orvella
