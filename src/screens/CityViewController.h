#pragma once
// The city search: a search bar over a list of places from the built-in city database. Two or more
// typed characters search by name prefix (case and accents do not matter); choosing a place moves the
// observer there, ends the use of location services, runs the callback and goes back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/City.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class Connection;

class CityViewController : public ui::ViewController,
                           public ui::SearchBarDelegate,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate {
public:
    CityViewController();
    ~CityViewController() override;

    ui::TableView* tableView = nullptr;
    ui::SearchBar* searchBar = nullptr;
    std::function<void()> callback;
    std::shared_ptr<Connection> db;
    std::vector<City> cities;
    // A query of two or more characters found no place: the table shows one "No results" row.
    bool noResults = false;
    // The built-in city list is missing or could not be read: the one row says so instead.
    bool databaseUnreadable = false;
    static constexpr const char* kUnreadableText =
        "The city list cities.db cannot be read: reinstall Orvella";

    // Fills cities for the query; queries the database only for two characters or more.
    void searchForQuery(const std::string& query);

    // The second line of a row: region, country and flag (names that are missing are left out).
    static std::string detailText(const City& city);

    // The keys as in the catalogue's search: typing highlights the first place, Up and Down move the
    // highlight (the window's keys), Enter chooses the highlighted place.
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // The text whose places the table shows.
    std::string shownQuery_;
};

} // namespace orvella
