#pragma once
// What the info bar over the sky shows: nothing, the time, the observer's place, the view direction in
// equatorial or horizontal coordinates, or the frame rate. The choice is ticked from the bar's current
// mode, applied to the bar at once and stored, so the bar shows it again after a restart.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class InfoSettingsViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    // The key the info bar restores its mode from at start.
    static constexpr const char* kModeKey = "infoBarMode";

    // The info bar belongs to the main screen; the application connects it here. Without a connection
    // the screen ticks nothing and a choice is only stored.
    struct InfoBarLink {
        // The bar's current mode (raw value).
        std::function<std::int64_t()> mode;
        // Shows the mode on the bar, hidden for mode 0 ("None").
        std::function<void(std::int64_t)> setMode;
    };
    static InfoBarLink& infoBar();

    struct Entry {
        std::string nameKey;
        std::int64_t mode;
    };

    InfoSettingsViewController();

    const std::vector<Entry> entries;
    ui::TableView* tableView = nullptr;

    int numberOfRows(ui::TableView&, int) override { return int(entries.size()); }
    // A tick-mark row, ticked for the bar's current mode.
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Applies the row's mode to the bar, stores it and moves the tick.
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
