#pragma once
// The generic list of sky objects: a search bar, a count of the objects shown, an activity indicator and,
// for the lists whose data is downloaded, a refresh control. Tapping a row selects the object in the sky
// and closes the menu; a row's detail button opens the object's details screen. A new search cancels the
// running one; a cancelled search never delivers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/BackgroundSearch.h"
#include "sky/CelestialObject.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class ActivityIndicator;
class Label;
class RefreshControl;
} // namespace ui

class CelestialObjectTableViewController : public ui::ViewController,
                                           public Screen,
                                           public ui::SearchBarDelegate,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate {
public:
    // The objects pass through sortWithObjects once the subclass is complete: call setWithObjects.
    CelestialObjectTableViewController();
    explicit CelestialObjectTableViewController(std::vector<CelestialObjectPtr> objects);
    ~CelestialObjectTableViewController() override;

    std::vector<CelestialObjectPtr> objects;
    std::vector<CelestialObjectPtr> displayedObjects;
    ui::SearchBar* searchBar = nullptr;
    ui::Label* objectCountLabel = nullptr;
    ui::ActivityIndicator* activityIndicator = nullptr;
    ui::TableView* tableView = nullptr;
    ui::RefreshControl* refreshControl = nullptr;

    // objects = sortWithObjects(list), displayedObjects = objects; the table is not reloaded.
    void setWithObjects(std::vector<CelestialObjectPtr> list);
    virtual std::vector<CelestialObjectPtr> sortWithObjects(std::vector<CelestialObjectPtr> list) {
        return list;
    }
    // The count the label shows.
    virtual std::int64_t numObjects() const { return std::int64_t(displayedObjects.size()); }
    // Why the list has no objects at all, shown instead of the count; empty text shows the count.
    virtual std::string emptyListText() const { return {}; }
    void refresh();
    // The count ("12 objects"), "No results" after a search that found nothing, or emptyListText() when
    // the list itself is empty.
    void updateObjectCountLabel();
    std::string objectCountText() const;
    // The title key of the list.
    virtual std::string titleKey() const { return {}; }

    // Nothing or an empty text shows every object; otherwise the threaded word search.
    virtual void searchFor(const std::optional<std::string>& text);
    // Cancels the running search and waits for its thread.
    void stopSearchThread();
    void startSearchThreadWithSearchString(const std::string& text);
    bool isSearching() const { return search_.isActive(); }

    // Adds the refresh control, whose button and F5 call update.
    void setupRefreshControl();
    // The refresh; the base does nothing.
    virtual void update() {}

    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void accessoryButtonTapped(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    BackgroundSearch search_;
};

} // namespace orvella
