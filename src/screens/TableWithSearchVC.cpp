/*
 * Puts together the searchable-table base. loadView stacks a search header above a table, and
 * viewDidLoad makes this object the delegate of the bar and table and the table's data source.
 * Every bar event ends in doSearchForText, which asks the subclass for the work and hands it to
 * the BackgroundSearch member. It wraps the work's result so that, on the main queue, it runs only
 * while the screen exists and then reloads the table. Leaving the screen cancels the search, and
 * destruction stops it and unhooks the delegates.
 */
#include "screens/TableWithSearchVC.h"

#include <QVBoxLayout>

#include "platform/DispatchQueue.h"
#include "screens/CatalogSupport.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella {

TableWithSearchVC::TableWithSearchVC() {
    // The indicator is made in loadView, so activity changes that arrive before then are ignored.
    search_.onActivityChanged = [this](bool active) {
        if (!activityIndicator) return;
        if (active)
            activityIndicator->startAnimating();
        else
            activityIndicator->stopAnimating();
    };
}

TableWithSearchVC::~TableWithSearchVC() {
    // The callback is cleared before stop() so that stopping the search cannot call back into a
    // screen that is being destroyed.
    search_.onActivityChanged = nullptr;
    search_.stop();
    // Detaching leaves the table and the bar with no pointer to this object once it is gone.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (searchBar) searchBar->setDelegate(nullptr);
}

void TableWithSearchVC::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SearchHeader header = makeSearchHeader(root);
    searchBar = header.searchBar;
    activityIndicator = header.activityIndicator;
    tableView = new ui::TableView(ui::TableView::Style::plain, root);
    layout->addWidget(header.view);
    layout->addWidget(tableView, 1);
    setView(root);
}

void TableWithSearchVC::viewDidLoad() {
    ViewController::viewDidLoad();
    searchBar->setDelegate(this);
    useOrvellaStyle(*tableView);
    tableView->setHeaderTextColor(QColor(Qt::lightGray));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
}

void TableWithSearchVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    cancelSearch();
}

void TableWithSearchVC::refreshTable() {
    // Weak, so a queued reload neither keeps a closed screen alive nor touches it after it is
    // gone.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    mainQueue().async([weak] {
        auto self = std::static_pointer_cast<TableWithSearchVC>(weak.lock());
        if (!self || !self->tableView) return;
        self->tableView->reloadData();
        self->view()->updateGeometry();
    });
}

void TableWithSearchVC::doSearchForText(const std::string& text) {
    BackgroundSearch::Work work = searchForText(text);
    // An empty work means the subclass has nothing to search for this text, so no search starts
    // and a running one is left alone.
    if (!work) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    search_.start([work = std::move(work), weak](const BackgroundSearch::Cancelled& cancelled) {
        std::function<void()> deliver = work(cancelled);
        // An empty closure from the work stays empty: nothing is swapped in and the table is not
        // reloaded.
        if (!deliver) return std::function<void()>();
        return std::function<void()>([deliver = std::move(deliver), weak] {
            auto self = std::static_pointer_cast<TableWithSearchVC>(weak.lock());
            if (!self) return;
            deliver();
            if (!self->tableView) return;
            self->tableView->reloadData();
            // Typing in the field, the first result is highlighted: Enter opens it, the arrows move on.
            if (self->searchBar && self->searchBar->textField()->hasFocus() &&
                !self->searchBar->text().empty())
                self->tableView->moveHighlight(1);
        });
    });
}

void TableWithSearchVC::cancelSearch() {
    search_.cancel();
}

void TableWithSearchVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
    doSearchForText(text);
}

void TableWithSearchVC::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    // Focus leaves the field first, so a search started here does not move the highlight.
    bar.resignFirstResponder();
    if (!bar.text().empty()) doSearchForText(bar.text());
}

void TableWithSearchVC::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    bar.setText("");
    // The empty text is searched so that the table goes back to what the subclass lists for no
    // text.
    doSearchForText("");
    bar.resignFirstResponder();
}

} // namespace orvella
