/*
 * Builds a three-row table from the entries list. Each Entry pairs a translation key and an image
 * with an action, and didSelectRow runs the action of the tapped row. The actions call rate,
 * facebook or email; the last two read their targets from the bundle's info dictionary on every
 * call. An observer held in languageObserver_ calls localize, which retitles the screen and
 * reloads the table, so the row titles are translated again.
 */
#include "screens/settings/FeedbackViewController.h"

#include "app/services/StoreRating.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/AppInfo.h"
#include "platform/Translate.h"
#include "ui/BrowserViewController.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Image.h"
#include "ui/kit/MailLink.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// The info dictionary's text under the key, empty when it has none.
std::string infoText(const std::string& key) {
    const Value info = AppInfo::infoDictionary();
    // A key whose value is not a string counts as missing, just like an absent key.
    if (const Value* value = info.find(key); value && value->isString()) return *value->asString();
    return {};
}

} // namespace

FeedbackViewController::FeedbackViewController() = default;
FeedbackViewController::~FeedbackViewController() = default;

std::string FeedbackViewController::pageAddress() {
    return infoText("FeedbackPageURL");
}

std::string FeedbackViewController::supportAddress() {
    return infoText("SupportEmailAddress");
}

void FeedbackViewController::loadView() {
    auto* root = new ui::View();
    tableView = fillWithTable(root);
    setView(root);
}

void FeedbackViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // shared_from_this requires that a shared_ptr already owns the controller by the time its view
    // loads.
    addCloseButton(shared_from_this());
    useOrvellaStyle(*tableView);
    // The observer holds only a weak pointer, so it does not keep the screen alive. Once the
    // screen is gone, the lock fails and the notification is ignored.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    languageObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        Translate::languageDidChange(), [weak](const std::string&, const Value&) {
            if (auto self = std::static_pointer_cast<FeedbackViewController>(weak.lock())) self->localize();
        }));
    // The actions capture this; they are stored in this controller's own entries.
    entries = {
        {"Rate Our App", "rate", [this] { rate(); }},
        {"Visit Our Facebook", "facebook", [this] { facebook(); }},
        {"E-Mail Us", "email", [this] { email(); }},
    };
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // localize reloads the table, so the rows appear only once entries and the data source have
    // been set above.
    localize();
}

void FeedbackViewController::localize() {
    setTitle(localizedString("Feedback"));
    // The check lets localize be called before the table exists.
    if (tableView) tableView->reloadData();
}

int FeedbackViewController::numberOfRows(ui::TableView&, int) {
    return int(entries.size());
}

ui::TableCell* FeedbackViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    // at() throws for a row outside entries, whereas didSelectRow ignores such a row.
    const Entry& entry = entries.at(std::size_t(indexPath.row));
    return TableViewCell::withText(localizedString(entry.title), ui::imageNamed(entry.imageName), "", table);
}

void FeedbackViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    // Deselecting comes first, so the highlight goes away even when the index is out of range or
    // the entry has no action.
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= entries.size()) return;
    if (auto action = entries[std::size_t(indexPath.row)].action) action();
}

void FeedbackViewController::rate() {
    StoreRating::requestReview();
}

void FeedbackViewController::facebook() {
    auto* navigation = navigationController();
    // Without a navigation controller there is nothing to push onto, so the tap is ignored.
    if (!navigation) return;
    const std::string address = pageAddress();
    if (address.empty()) {
        ORV_LOG_WARNING("No feedback page address (FeedbackPageURL) in the bundle");
        return;
    }
    navigation->pushViewController(BrowserViewController::withURLString(address), true);
}

void FeedbackViewController::email() {
    // The address is passed to openMailLink as read, whether or not it is empty.
    ui::openMailLink(supportAddress());
}

} // namespace orvella
