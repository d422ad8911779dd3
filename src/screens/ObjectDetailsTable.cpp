#include "screens/ObjectDetailsTable.h"

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace orvella {

void ObjectDetailsTable::attach(ui::TableView& table) {
    table.setDataSource(this);
    table.setDelegate(this);
    table.setBackgroundColor(std::nullopt);
    table.setHeaderTextColor(QColor(Qt::lightGray));
}

int ObjectDetailsTable::numberOfRows(ui::TableView&, int section) {
    if (section < 0 || section >= int(sections.size())) return 0;
    return int(sections[size_t(section)].entries.size());
}

std::optional<std::string> ObjectDetailsTable::titleForHeader(ui::TableView&, int section) {
    if (section < 0 || section >= int(sections.size())) return std::nullopt;
    return sections[size_t(section)].title;
}

ui::TableCell* ObjectDetailsTable::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const ObjectDetailsDelegate::Entry& entry =
        sections[size_t(indexPath.section)].entries[size_t(indexPath.row)];
    ui::TableCell* cell = table.dequeueReusableCell("cell");
    if (!cell) cell = new ui::TableCell(ui::CellStyle::subtitle, "cell");
    cell->setBackgroundColor(std::nullopt);
    cell->contentView()->setBackgroundColor(std::nullopt);
    QColor bright = toQColor(StyleColors::primaryBrightFixed());
    cell->setTintColor(bright);
    ui::Label* title = cell->textLabel();
    title->setText(entry.title);
    title->setTextColor(bright);
    title->setFont(QFont("Helvetica", 12));
    ui::Label* value = cell->detailTextLabel();
    value->setText(entry.subTitle.value_or("?"));
    value->setTextColor(QColor(Qt::lightGray));
    value->setFont(QFont("Helvetica", 16));
    value->setWordWrap(true);
    cell->imageView()->setImage(entry.image ? ui::imageNamed(*entry.image) : QImage());
    // Only rows that lead somewhere show the chevron; the others are inert.
    cell->setAccessoryType(entry.onSelection ? ui::CellAccessory::disclosureIndicator
                                             : ui::CellAccessory::none);
    auto* selected = new QWidget;
    selected->setAutoFillBackground(true);
    QPalette palette = selected->palette();
    palette.setColor(QPalette::Window, QColor(Qt::blue));
    selected->setPalette(palette);
    cell->setSelectedBackgroundView(selected);
    return cell;
}

void ObjectDetailsTable::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (indexPath.section < 0 || indexPath.section >= int(sections.size())) return;
    const auto& entries = sections[size_t(indexPath.section)].entries;
    if (indexPath.row < 0 || indexPath.row >= int(entries.size())) return;
    // Copied: the action may rebuild the sections.
    auto action = entries[size_t(indexPath.row)].onSelection;
    if (action)
        action();
    else
        table.deselectRow(indexPath, false);
}

} // namespace orvella
