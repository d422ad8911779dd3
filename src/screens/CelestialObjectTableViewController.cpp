/*
 * Implements the generic object list. objects holds the full, sorted list, and displayedObjects
 * holds what the table shows: either a copy of objects or a filtered subset delivered by the
 * background search. Every text change goes through searchFor, which stops any running search and
 * then either restores the full list or starts a new filter over a snapshot of objects. Results
 * come back in a closure that finds the controller through a weak pointer and then refreshes the
 * table and the count label. The search's activity callback starts and stops the activity
 * indicator.
 */
#include "screens/CelestialObjectTableViewController.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "app/services/AnalyticsClient.h"
#include "foundation/LabelStyles.h"
#include "foundation/Localization.h"
#include "screens/CatalogSupport.h"
#include "ui/QtConversion.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/RefreshControl.h"
#include "ui/kit/View.h"

namespace orvella {

CelestialObjectTableViewController::CelestialObjectTableViewController()
    : CelestialObjectTableViewController(std::vector<CelestialObjectPtr>()) {}

// The list is not passed through sortWithObjects here, because a virtual call in a constructor
// would not reach a subclass override; setWithObjects does the sorting.
CelestialObjectTableViewController::CelestialObjectTableViewController(std::vector<CelestialObjectPtr> list)
    : objects(std::move(list)), displayedObjects(objects) {
    // The callback captures this, so the destructor clears it before stopping the search, and the
    // stop does not touch the indicator while the controller is going away.
    search_.onActivityChanged = [this](bool active) {
        if (!activityIndicator) return;
        if (active)
            activityIndicator->startAnimating();
        else
            activityIndicator->stopAnimating();
    };
}

CelestialObjectTableViewController::~CelestialObjectTableViewController() {
    search_.onActivityChanged = nullptr;
    search_.stop();
    // The table and the bar are told to drop their pointers to this controller before it is
    // destroyed.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (searchBar) searchBar->setDelegate(nullptr);
}

void CelestialObjectTableViewController::setWithObjects(std::vector<CelestialObjectPtr> list) {
    objects = sortWithObjects(std::move(list));
    displayedObjects = objects;
}

void CelestialObjectTableViewController::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SearchHeader header = makeSearchHeader(root);
    searchBar = header.searchBar;
    activityIndicator = header.activityIndicator;
    auto* countRow = new QWidget(root);
    auto* count = new QHBoxLayout(countRow);
    count->setContentsMargins(16, 4, 8, 4);
    objectCountLabel = new ui::Label(countRow);
    objectCountLabel->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    // An empty list's explanation may take two lines.
    objectCountLabel->setWordWrap(true);
    count->addWidget(objectCountLabel, 1);
    tableView = new ui::TableView(ui::TableView::Style::plain, root);
    layout->addWidget(header.view);
    layout->addWidget(countRow);
    layout->addWidget(tableView, 1);
    setView(root);
}

void CelestialObjectTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addCloseButton(shared_from_this());
    useOrvellaStyle(*tableView);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    searchBar->setDelegate(this);
    // On first load, the table and the count label show the full list.
    searchFor(std::nullopt);
}

void CelestialObjectTableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!titleKey().empty()) setTitle(localizedString(titleKey()));
}

void CelestialObjectTableViewController::refresh() {
    if (tableView) tableView->reloadData();
    updateObjectCountLabel();
}

std::string CelestialObjectTableViewController::objectCountText() const {
    // A search counts only when a bar exists and holds text. For example, with bar text "ab" and
    // nothing matching, the label reads "No results" even when emptyListText() has text. With an
    // empty bar and an empty list, a non-empty emptyListText() wins. Otherwise the count is
    // formatted with the locale's grouping, such as "1,234 objects".
    const bool searched = searchBar && !searchBar->text().empty();
    if (searched && displayedObjects.empty()) return localizedString("No results");
    if (objects.empty()) {
        const std::string why = emptyListText();
        if (!why.empty()) return why;
    }
    return QLocale().toString(qlonglong(numObjects())).toStdString() + " " + localizedString("objects");
}

void CelestialObjectTableViewController::updateObjectCountLabel() {
    if (!objectCountLabel) return;
    objectCountLabel->setText(objectCountText());
}

void CelestialObjectTableViewController::setupRefreshControl() {
    // view() forces loadView, so objectCountLabel and its row exist before the control is added to
    // that row's layout. A second call returns early and adds no second control.
    view();
    if (refreshControl) return;
    refreshControl = new ui::RefreshControl(objectCountLabel->parentWidget());
    refreshControl->setTintColor(toQColor(StyleColors::primaryBrightFixed()));
    objectCountLabel->parentWidget()->layout()->addWidget(refreshControl);
    refreshControl->onRefresh = [this] { update(); };
}

void CelestialObjectTableViewController::searchFor(const std::optional<std::string>& text) {
    // Stopping first means that results from an older text can never overwrite the list set for
    // this one.
    stopSearchThread();
    if (!text || text->empty()) {
        displayedObjects = objects;
        refresh();
        return;
    }
    startSearchThreadWithSearchString(*text);
}

void CelestialObjectTableViewController::stopSearchThread() {
    search_.stop();
}

void CelestialObjectTableViewController::startSearchThreadWithSearchString(const std::string& text) {
    if (text.empty()) {
        displayedObjects = objects;
        refresh();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // The capture copies the vector of shared pointers, so the thread filters a snapshot while the
    // UI thread may replace objects. The cancelled flag is checked after each object, and a
    // cancelled search returns an empty function, so nothing is delivered.
    search_.start([text, weak, list = objects](const BackgroundSearch::Cancelled& cancelled) {
        std::vector<CelestialObjectPtr> kept;
        for (const auto& object : list) {
            if (object && object->matchesWithString(text)) kept.push_back(object);
            if (cancelled) return std::function<void()>();
        }
        return std::function<void()>([weak, kept = std::move(kept)]() mutable {
            // If the controller is gone by the time results arrive, the lock fails and the results
            // are dropped.
            auto self = std::static_pointer_cast<CelestialObjectTableViewController>(weak.lock());
            if (!self) return;
            self->displayedObjects = std::move(kept);
            self->refresh();
        });
    });
}

void CelestialObjectTableViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
    searchFor(text);
}

void CelestialObjectTableViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    bar.resignFirstResponder();
    // On Enter with an empty bar, only the keyboard is dismissed; the list stays as the last text
    // change left it.
    if (!bar.text().empty()) searchFor(bar.text());
}

void CelestialObjectTableViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    bar.resignFirstResponder();
    // Searching for the now-empty text restores the full list through searchFor's empty branch.
    bar.setText("");
    searchFor(bar.text());
}

int CelestialObjectTableViewController::numberOfRows(ui::TableView&, int) {
    return int(displayedObjects.size());
}

ui::TableCell* CelestialObjectTableViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    ui::TableCell* cell = objectCell(*displayedObjects.at(std::size_t(indexPath.row)), table);
    cell->setMinimumHeight(60);
    return cell;
}

void CelestialObjectTableViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= displayedObjects.size()) return;
    // A hook that was cleared, as in a test, is skipped, but the menu still closes.
    if (auto& select = CatalogSky::shared().selectAndLookAt)
        select(displayedObjects[std::size_t(indexPath.row)]);
    dismiss();
}

void CelestialObjectTableViewController::accessoryButtonTapped(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= displayedObjects.size()) return;
    const auto& object = displayedObjects[std::size_t(indexPath.row)];
    auto details = std::dynamic_pointer_cast<ui::ViewController>(object->detailsViewController());
    auto* navigation = navigationController();
    // For an object with no details screen, or a list outside a navigation stack, nothing is
    // pushed and no analytics event is sent.
    if (!details || !navigation) return;
    navigation->pushViewController(details, true);
    AnalyticsClient::shared().sendOpenedObjectDetails(object->uniqueId());
}

} // namespace orvella
