#pragma once
// A one-section table in which exactly one entry is ticked (the deep-sky catalogue filter, for one).

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"

namespace orvella {

// One row of a checkbox list; the implementer decides what `checked` means.
class CheckboxEntry {
public:
    virtual ~CheckboxEntry() = default;
    virtual std::string titleKey() const = 0;
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;
};

class CheckboxTableViewDelegate : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit CheckboxTableViewDelegate(std::vector<std::shared_ptr<CheckboxEntry>> entries);

    const std::vector<std::shared_ptr<CheckboxEntry>>& entries() const { return entries_; }
    void setEntries(std::vector<std::shared_ptr<CheckboxEntry>> entries) { entries_ = std::move(entries); }

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRows(ui::TableView&, int) override { return int(entries_.size()); }
    // A standard cell with the translated title; a ticked one is bold on primaryMediumFixed with a
    // check mark.
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Ticks the chosen entry and unticks those with another title key, then redraws; choosing the ticked
    // entry does nothing.
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    std::vector<std::shared_ptr<CheckboxEntry>> entries_;
};

} // namespace orvella
