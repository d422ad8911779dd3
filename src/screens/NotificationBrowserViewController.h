#pragma once
// The list of upcoming notifications (the pending requests of the notification centre), earliest first,
// refreshed each time the screen is about to appear.

#include <vector>

#include "platform/LocalNotificationCenter.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class NotificationBrowserViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    NotificationBrowserViewController();
    ~NotificationBrowserViewController() override;

    // The rows, in display order.
    std::vector<NotificationRequest> requests;
    ui::TableView* tableView = nullptr;

    // Sorts by trigger date (stable; a request without one first) and shows the result.
    void showRequests(std::vector<NotificationRequest> pending);
    // The Done button: closes the menu that holds the settings.
    void doneTapped();

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
