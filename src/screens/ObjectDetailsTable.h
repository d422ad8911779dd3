#pragma once
// The table of an object's details: titled sections of caption and value rows. The owning screen fills
// `sections` and reloads its table; a row with an action is selectable and shows a chevron.

#include <vector>

#include "foundation/ObjectDetails.h"
#include "ui/kit/TableView.h"

namespace orvella {

class ObjectDetailsTable : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<ObjectDetailsDelegate::Section> sections;

    // Makes the table's data source and delegate this model and styles it.
    void attach(ui::TableView& table);

    int numberOfSections(ui::TableView&) override { return int(sections.size()); }
    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeader(ui::TableView& table, int section) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
};

} // namespace orvella
