#include "screens/CityViewController.h"

#include <QVBoxLayout>

#include "astro/Location.h"
#include "catalog/Connection.h"
#include "foundation/AppStyle.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/Translate.h"
#include "sky/SearchText.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Unicode scalars in UTF-8 text.
std::size_t scalarCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

CityViewController::CityViewController() = default;

CityViewController::~CityViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (searchBar) searchBar->setDelegate(nullptr);
}

void CityViewController::loadView() {
    auto* root = new ui::View();
    root->setBackgroundColor(QColor(Qt::black));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    searchBar = new ui::SearchBar(root);
    searchBar->setBackgroundColor(QColor(Qt::black));
    searchBar->setShowsCancelButton(true);
    searchBar->setTintColor(QColor(Qt::yellow));
    searchBar->setDelegate(this);
    tableView = new ui::TableView(ui::TableView::Style::plain, root);
    tableView->setBackgroundColor(QColor(Qt::black));
    tableView->setIndicatorStyle(ui::TableView::IndicatorStyle::white);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    layout->addWidget(searchBar);
    layout->addWidget(tableView, 1);
    setView(root);
    setTitle(localizedString("Select City"));
}

void CityViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    db = City::openDatabase();
    databaseUnreadable = !db;
    searchBar->becomeFirstResponder();
    addCloseButton(shared_from_this());
}

void CityViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The page is for typing a name: the keyboard goes to the field (the stack gives a page its list).
    searchBar->becomeFirstResponder();
}

void CityViewController::searchForQuery(const std::string& query) {
    cities.clear();
    noResults = false;
    if (scalarCount(query) < 2) return;
    if (db) {
        std::string problem;
        cities = City::search(*db, foldForSearch(query), Translate::translateLanguage(), &problem);
        if (!problem.empty() && !databaseUnreadable)
            ORV_LOG_ERROR("The city database cannot be read: " + problem);
        if (!problem.empty()) databaseUnreadable = true;
    }
    noResults = cities.empty();
    if (tableView) tableView->reloadData();
}

std::string CityViewController::detailText(const City& city) {
    std::string text = city.admin_name;
    if (!city.country_name.empty()) text += (text.empty() ? "" : ", ") + city.country_name;
    const std::string flag = city.flagEmoji();
    if (!flag.empty()) text += (text.empty() ? "" : " ") + flag;
    return text;
}

void CityViewController::searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) {
    searchForQuery(text);
    tableView->reloadData();
    shownQuery_ = text;
    // Typing in the field, the first place is highlighted: Enter chooses it, the arrows move on.
    if (bar.textField()->hasFocus() && !cities.empty()) tableView->moveHighlight(1);
}

void CityViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    // The places shown are the text's (the arrows may have moved the highlight): Enter chooses the
    // highlighted one, else the first.
    if (bar.text() != shownQuery_) {
        searchForQuery(bar.text());
        tableView->reloadData();
        shownQuery_ = bar.text();
    }
    bar.resignFirstResponder();
    if (cities.empty()) return;
    const ui::IndexPath row = tableView->indexPathForSelectedRow().value_or(ui::IndexPath{0, 0});
    // The highlight goes first, so that the window's own Enter does not choose it a second time.
    tableView->deselectRow(row, false);
    didSelectRow(*tableView, row);
}

void CityViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    cities.clear();
    noResults = false;
    tableView->reloadData();
    bar.resignFirstResponder();
}

int CityViewController::numberOfRows(ui::TableView&, int) {
    return cities.empty() && noResults ? 1 : int(cities.size());
}

ui::TableCell* CityViewController::cellForRow(ui::TableView&, ui::IndexPath indexPath) {
    if (cities.empty()) {
        auto* cell = new ui::TableCell(ui::CellStyle::defaultStyle, std::string("no_results_cell"));
        cell->setBackgroundColor(QColor(Qt::black));
        cell->textLabel()->setText(localizedString(databaseUnreadable ? kUnreadableText : "No results"));
        cell->textLabel()->setTextColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        cell->textLabel()->setNightVisionTextColor(&AppStyle::brightest);
        cell->setEnabled(false);
        return cell;
    }
    const City& city = cities.at(std::size_t(indexPath.row));
    auto* cell = new ui::TableCell(ui::CellStyle::subtitle, std::string("city_cell"));
    cell->setBackgroundColor(QColor(Qt::black));
    cell->textLabel()->setText(city.name);
    cell->textLabel()->setTextColor(QColor::fromRgbF(0.75f, 0.75f, 0.75f));
    cell->detailTextLabel()->setText(detailText(city));
    cell->detailTextLabel()->setTextColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    // In night vision these greys, as reds of their own brightness, hardly stand out from the black rows
    // (the country names at 1.9:1, on the highlighted row 1.4:1 and the name 2.4:1); of the palette's
    // reds only the brightest reads at 3:1 there.
    cell->textLabel()->setNightVisionTextColor(&AppStyle::brightest);
    cell->detailTextLabel()->setNightVisionTextColor(&AppStyle::brightest);
    return cell;
}

void CityViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= cities.size()) return;
    const City city = cities[std::size_t(indexPath.row)];
    auto location = Location::current();
    location->useLocationManager = false;
    location->setWithLongitude(city.longitude * kRadiansPerDegree, city.latitude * kRadiansPerDegree);
    location->setName(city.name);
    if (callback) callback();
    if (auto* navigation = navigationController()) navigation->popViewController(true);
}

} // namespace orvella
