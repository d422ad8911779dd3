#include "screens/NotificationBrowserViewController.h"

#include <algorithm>
#include <limits>

#include "events/AlertInfo.h"
#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "screens/AlertTableViewCell.h"
#include "screens/DisplayedMenu.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/View.h"

namespace orvella {

NotificationBrowserViewController::NotificationBrowserViewController() = default;

NotificationBrowserViewController::~NotificationBrowserViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void NotificationBrowserViewController::loadView() {
    auto* root = new ui::View();
    tableView = fillWithTable(root);
    setView(root);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

void NotificationBrowserViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addBackground(view());
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItems({std::make_shared<ui::BarButtonItem>(
        localizedString("Done"), ui::BarButtonItem::Style::done, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<NotificationBrowserViewController>(weak.lock()))
                self->doneTapped();
        })});
}

void NotificationBrowserViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto center = LocalNotificationCenter::current();
    if (!center) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The centre answers on its own queue.
    center->getPendingRequests([weak](std::vector<NotificationRequest> pending) {
        runOnMain([weak, pending = std::move(pending)]() mutable {
            if (auto self = std::static_pointer_cast<NotificationBrowserViewController>(weak.lock()))
                self->showRequests(std::move(pending));
        });
    });
}

void NotificationBrowserViewController::showRequests(std::vector<NotificationRequest> pending) {
    auto key = [](const NotificationRequest& request) {
        const auto trigger = AlertInfo::fromContent(request.content).triggerDate;
        return trigger ? trigger->secondsSinceReferenceDate : -std::numeric_limits<double>::infinity();
    };
    std::stable_sort(
        pending.begin(), pending.end(),
        [&](const NotificationRequest& a, const NotificationRequest& b) { return key(a) < key(b); });
    requests = std::move(pending);
    if (tableView) tableView->reloadData();
}

void NotificationBrowserViewController::doneTapped() {
    dismissDisplayedMenu();
}

int NotificationBrowserViewController::numberOfRows(ui::TableView&, int) {
    return int(requests.size());
}

ui::TableCell* NotificationBrowserViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    return AlertTableViewCell::cellForNotificationRequest(requests.at(std::size_t(indexPath.row)), table);
}

} // namespace orvella
