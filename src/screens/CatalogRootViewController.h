#pragma once
// The first screen of the catalogue: twelve entries (almanac, bookmarks and the lists by kind) and a
// search over every kind of sky object at once. Choosing a result selects it in the sky and closes the
// menu; choosing an entry pushes its screen. One shared instance keeps its place between visits.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "screens/TableWithSearchVC.h"
#include "sky/CelestialObject.h"

namespace orvella {

class CatalogRootViewController : public TableWithSearchVC {
public:
    struct Entry {
        std::string titleKey;
        std::string icon;
        std::function<std::shared_ptr<ui::ViewController>()> make;
        bool isBookmarks = false;
    };

    CatalogRootViewController();
    ~CatalogRootViewController() override;

    static std::shared_ptr<CatalogRootViewController> shared();
    static void setShared(std::shared_ptr<CatalogRootViewController> root);
    // Back to the root alone when the shared root's navigation holds more screens.
    static void resetCatalog();

    // The twelve entries in row order.
    static std::vector<Entry> makeEntries();

    // The catalogue-wide search: the object whose identifier is the text first, then the objects with
    // a name equal to the text (case and accents aside; whole deep-sky names too), then those with a
    // name that begins with it, then every other match from all lists; within each group the exact
    // batch first, then by absolute magnitude; each object once. Texts of fewer than two characters
    // find nothing. Nothing when `cancelled` was set while it ran. Any thread.
    static std::optional<std::vector<CelestialObjectPtr>>
    search(const std::string& text, const std::atomic<bool>* cancelled = nullptr);

    // Current state.
    bool displayingSearchResults() const { return displayingSearchResults_; }
    // The last search found nothing: the table shows one "No results" row.
    bool showsNoResults() const { return displayingSearchResults_ && noResults_ && searchResults_.empty(); }
    const std::vector<CelestialObjectPtr>& searchResults() const { return searchResults_; }
    const std::vector<std::string>& entries() const { return entryTitles_; }

    void localize();
    void beginSearch();
    void doneSearch();
    // Back to the twelve entries at once, the search cancelled (the bar keeps its text).
    void showEntries();
    // Esc while searching ends the search (as the search bar's cancel button), back to the catalogue.
    bool performCancel() override;
    // Selects the result in the sky and closes the menu; a row beyond the results does nothing.
    void pushObject(int row);
    // The stack becomes this root, the object's list and the object's details.
    void goToPageForObject(const CelestialObjectPtr& object);

    // Search bar: editing begins -> search mode; an emptied bar or the cancel button -> the entries.
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
    // Enter in the bar: the highlighted result opens (the first when none is); when the text's results
    // have not come yet, the first of them opens when they come.
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    // Editing begins: search mode, and a bar that kept its last text shows that text's results again.
    void searchBarTextDidBeginEditing();
    void searchBarTextDidEndEditing();

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void accessoryButtonTapped(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    BackgroundSearch::Work searchForText(const std::string& text) override;
    void viewDidLoad() override;
    // Coming into view the page is as it was left, never an empty search: a search without text ends
    // (the entries show), and a text whose search was stopped when the page went is searched again.
    void viewWillAppear(bool animated) override;

private:
    void setLeftCatalogButton(bool shown);
    std::vector<CelestialObjectPtr> searchResults_;
    std::vector<Entry> entries_;
    std::vector<std::string> entryTitles_;
    bool displayingSearchResults_ = false;
    bool noResults_ = false;
    // The text whose results the table shows; Enter pressed before they came.
    std::optional<std::string> deliveredText_;
    bool openFirstWhenDelivered_ = false;
    ObserverToken languageObserver_;
};

} // namespace orvella
