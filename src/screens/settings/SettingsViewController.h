#pragma once
// A settings menu: a table of rows, each a translated title with an icon, that push a fresh screen when
// chosen. The rows are shown in the order of their translated titles, sorted again each time the menu is
// about to appear, so the order follows the interface language. Subclasses only set the title key and the
// rows in their constructors.

#include <memory>
#include <string>
#include <vector>

#include "screens/settings/SettingsEntry.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class SettingsViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    SettingsViewController();

    // The menu's title key ("Settings" until a subclass sets its own).
    std::string titleKey = "Settings";
    std::vector<SettingsEntryPtr> entries;
    // The table, once the view has loaded.
    ui::TableView* tableView = nullptr;

    // Title in the current language, rows sorted by their translated titles (a stable sort), table
    // reloaded.
    virtual void localize();

    int numberOfRows(ui::TableView&, int) override { return int(entries.size()); }
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Pushes a new screen of the row onto the menu's navigation; nothing without one.
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
