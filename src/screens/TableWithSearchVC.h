#pragma once
// The base of the table screens whose content is searched on a background thread (the catalogue root and
// the moons list): a search bar over the table, an activity indicator that turns while a search runs,
// and the search machinery. Every text from the bar starts a search; a text that arrives while one runs
// cancels it and is searched as soon as it has stopped, so the table ends with the latest text's
// results. The subclass builds its results on the search thread in local state and swaps them in on the
// main queue (the closure it returns), before the table is reloaded.

#include <memory>
#include <string>

#include "screens/BackgroundSearch.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class ActivityIndicator;
}

class TableWithSearchVC : public ui::ViewController,
                          public ui::SearchBarDelegate,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate {
public:
    TableWithSearchVC();
    ~TableWithSearchVC() override;

    ui::SearchBar* searchBar = nullptr;
    ui::ActivityIndicator* activityIndicator = nullptr;
    ui::TableView* tableView = nullptr;

    // Queues a reload of the table on the main queue (never runs at once).
    void refreshTable();
    // Starts a search of the text (see the class comment).
    void doSearchForText(const std::string& text);
    // Cancels the running search; it delivers nothing.
    void cancelSearch();
    // True while a search runs or waits.
    bool isSearching() const { return search_.isActive(); }

    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

protected:
    // Made on the main thread for one text: the work to run on the search thread. It must take what it
    // reads by value and never touch the screen; the closure it returns runs on the main queue.
    virtual BackgroundSearch::Work searchForText(const std::string& text) = 0;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // The screen in a weak reference, for closures queued on the main queue.
    template <typename T> std::weak_ptr<T> weakSelf() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    BackgroundSearch search_;
};

} // namespace orvella
