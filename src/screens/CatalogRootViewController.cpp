#include "screens/CatalogRootViewController.h"

#include <algorithm>
#include <set>

#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "screens/AlmanacViewController.h"
#include "screens/BookmarksController.h"
#include "screens/CatalogSupport.h"
#include "screens/MoonsViewController.h"
#include "screens/ObjectLists.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/Exoplanet.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TextField.h"

namespace orvella {

namespace {

std::shared_ptr<CatalogRootViewController>& sharedRoot() {
    static std::shared_ptr<CatalogRootViewController> root;
    return root;
}

std::size_t scalarCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

template <typename List> std::vector<CelestialObjectPtr> asObjects(const List& list) {
    return std::vector<CelestialObjectPtr>(list.begin(), list.end());
}

// Checks the cancel mark every 10,000 tested objects, as the search walks the lists.
class MatchCounter {
public:
    explicit MatchCounter(const std::atomic<bool>* cancelled) : cancelled_(cancelled) {}
    // False once the search was cancelled.
    bool keepGoing() {
        ++tested_;
        if (tested_ % 10000 == 0 && cancelled_ && *cancelled_) stopped_ = true;
        return !stopped_;
    }
    bool stopped() const { return stopped_ || (cancelled_ && *cancelled_); }

private:
    const std::atomic<bool>* cancelled_;
    std::int64_t tested_ = 0;
    bool stopped_ = false;
};

} // namespace

CatalogRootViewController::CatalogRootViewController() = default;
CatalogRootViewController::~CatalogRootViewController() = default;

std::shared_ptr<CatalogRootViewController> CatalogRootViewController::shared() {
    if (!sharedRoot()) sharedRoot() = std::make_shared<CatalogRootViewController>();
    return sharedRoot();
}

void CatalogRootViewController::setShared(std::shared_ptr<CatalogRootViewController> root) {
    sharedRoot() = std::move(root);
}

void CatalogRootViewController::resetCatalog() {
    auto root = sharedRoot();
    if (!root) return;
    if (auto* navigation = root->navigationController())
        if (navigation->viewControllers().size() > 1) navigation->popToRootViewController(true);
}

std::vector<CatalogRootViewController::Entry> CatalogRootViewController::makeEntries() {
    using Make = std::function<std::shared_ptr<ui::ViewController>()>;
    auto list = [](std::shared_ptr<ui::ViewController> (*make)()) { return Make(make); };
    return {
        {"Almanac", "almanac", [] { return std::make_shared<AlmanacViewController>(); }},
        {"Bookmarks", "bookmark", [] { return std::make_shared<BookmarksController>(); }, true},
        {"Constellations", "constellations", list(&makeConstellationList)},
        {"Stars", "stars", list(&makeStarList)},
        {"Deep Sky", "deepSky", list(&makeDeepSkyObjectList)},
        {"Planets", "planets", list(&makePlanetList)},
        {"Moons", "moons", [] { return std::make_shared<MoonsViewController>(); }},
        {"Planetoids", "planetoids", list(&makeAsteroidList)},
        {"Comets", "comets", list(&makeCometList)},
        {"Satellites", "iss", list(&makeSatelliteList)},
        {"Meteor Showers", "meteorShowers", list(&makeMeteorShowerList)},
        {"Exoplanets", "exoplanet", list(&makeExoplanetList)},
    };
}

std::optional<std::vector<CelestialObjectPtr>>
CatalogRootViewController::search(const std::string& text, const std::atomic<bool>* cancelled) {
    std::vector<CelestialObjectPtr> results;
    if (scalarCount(text) < 2) return results;
    MatchCounter counter(cancelled);

    // The lists are taken as they stand now; a feed that replaces one meanwhile does not disturb the walk.
    std::vector<std::vector<CelestialObjectPtr>> lists = {
        asObjects(MovingObject::planets()),         asObjects(MovingObject::moons()),
        asObjects(MovingObject::comets()),          asObjects(MovingObject::satellites()),
        asObjects(Constellation::constellations()), asObjects(MeteorShower::meteorShowers()),
        asObjects(Exoplanet::exoplanets())};
    const auto asteroids = asObjects(MovingObject::asteroids());

    std::vector<CelestialObjectPtr> exact;
    if (auto byId = CelestialObject::findByUniqueId(text)) exact.push_back(byId);
    for (const auto& object : DeepSkyObject::searchFor(text, false))
        exact.push_back(object);
    if (counter.stopped()) return std::nullopt;

    std::vector<CelestialObjectPtr> ranked;
    auto walk = [&](const std::vector<CelestialObjectPtr>& list) {
        for (const auto& object : list) {
            if (!counter.keepGoing()) return false;
            if (object && object->matchesWithString(text)) ranked.push_back(object);
        }
        return true;
    };
    for (const auto& list : lists)
        if (!walk(list)) return std::nullopt;
    for (const auto& star : Star::searchWithString(text))
        ranked.push_back(star);
    if (counter.stopped()) return std::nullopt;
    if (!walk(asteroids)) return std::nullopt;
    for (const auto& object : DeepSkyObject::searchFor(text, true))
        ranked.push_back(object);
    if (counter.stopped()) return std::nullopt;

    std::vector<std::pair<double, CelestialObjectPtr>> keyed;
    keyed.reserve(ranked.size());
    for (auto& object : ranked)
        keyed.emplace_back(object->absoluteMagnitude(), std::move(object));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });

    std::set<const CelestialObject*> seen;
    for (auto& object : exact)
        if (seen.insert(object.get()).second) results.push_back(std::move(object));
    for (auto& [key, object] : keyed)
        if (seen.insert(object.get()).second) results.push_back(std::move(object));
    return results;
}

void CatalogRootViewController::viewDidLoad() {
    TableWithSearchVC::viewDidLoad();
    searchResults_.clear();
    displayingSearchResults_ = false;
    entries_ = makeEntries();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    languageObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        "TranslateLanguageChanged", [weak](const std::string&, const Value&) {
            if (auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock()))
                self->localize();
        }));
    localize();
    setLeftCatalogButton(false);
    // Search mode begins when the field gets the focus and ends when it loses it with an empty text.
    searchBar->textField()->addAction(ui::ControlEvent::editingDidBegin,
                                      [this] { searchBarTextDidBeginEditing(); });
    searchBar->textField()->addAction(ui::ControlEvent::editingDidEnd,
                                      [this] { searchBarTextDidEndEditing(); });
}

void CatalogRootViewController::setLeftCatalogButton(bool shown) {
    // The toolkit's bar has right-hand buttons only: "Catalog" stands after the close button.
    navigationItem().setRightBarButtonItems({});
    addCloseButton(shared_from_this());
    auto items = navigationItem().rightBarButtonItems();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    if (shown)
        items.push_back(std::make_shared<ui::BarButtonItem>(
            localizedString("Catalog"), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
                if (auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock()))
                    self->doneSearch();
            }));
    navigationItem().setRightBarButtonItems(std::move(items));
}

void CatalogRootViewController::localize() {
    setTitle(localizedString(displayingSearchResults_ ? "Search" : "Catalog"));
    if (isViewLoaded()) setLeftCatalogButton(displayingSearchResults_);
    entryTitles_.clear();
    for (const auto& entry : entries_)
        entryTitles_.push_back(localizedString(entry.titleKey));
    refreshTable();
}

void CatalogRootViewController::beginSearch() {
    displayingSearchResults_ = true;
    noResults_ = false;
    setTitle(localizedString("Search"));
    setLeftCatalogButton(true);
    refreshTable();
}

void CatalogRootViewController::doneSearch() {
    cancelSearch();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    mainQueue().async([weak] {
        auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock());
        if (!self) return;
        if (self->activityIndicator) self->activityIndicator->stopAnimating();
        if (self->searchBar) self->searchBar->resignFirstResponder();
        self->setLeftCatalogButton(false);
        self->setTitle(localizedString("Catalog"));
        self->searchResults_.clear();
        self->noResults_ = false;
        self->displayingSearchResults_ = false;
        self->refreshTable();
    });
}

BackgroundSearch::Work CatalogRootViewController::searchForText(const std::string& text) {
    if (text.empty()) {
        doneSearch();
        return {};
    }
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    return [text, weak](const BackgroundSearch::Cancelled& cancelled) -> std::function<void()> {
        auto found = search(text, &cancelled);
        if (!found) return {};
        return [weak, results = std::move(*found)]() mutable {
            auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock());
            // Results that arrive after the search was closed stay away from the entries.
            if (!self || !self->displayingSearchResults_) return;
            self->searchResults_ = std::move(results);
            self->noResults_ = self->searchResults_.empty();
        };
    };
}

void CatalogRootViewController::searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) {
    if (!displayingSearchResults_ && !text.empty()) beginSearch();
    TableWithSearchVC::searchBarTextDidChange(bar, text);
}

void CatalogRootViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    TableWithSearchVC::searchBarCancelButtonClicked(bar);
    doneSearch();
}

bool CatalogRootViewController::performCancel() {
    if (!displayingSearchResults_ || !searchBar) return false;
    searchBarCancelButtonClicked(*searchBar);
    return true;
}

void CatalogRootViewController::searchBarTextDidBeginEditing() {
    if (!displayingSearchResults_) beginSearch();
}

void CatalogRootViewController::searchBarTextDidEndEditing() {
    if (searchBar && searchBar->text().empty()) doneSearch();
}

int CatalogRootViewController::numberOfRows(ui::TableView&, int) {
    if (showsNoResults()) return 1;
    return int(displayingSearchResults_ ? searchResults_.size() : entryTitles_.size());
}

ui::TableCell* CatalogRootViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    if (showsNoResults()) {
        TableViewCell* cell = TableViewCell::withText(localizedString("No results"), std::nullopt, "", table);
        cell->setAccessoryType(ui::CellAccessory::none);
        cell->setEnabled(false);
        return cell;
    }
    if (displayingSearchResults_) return objectCell(*searchResults_.at(row), table);
    QImage icon = catalogIcon(entries_.at(row).icon);
    TableViewCell* cell = TableViewCell::withText(
        entryTitles_.at(row), icon.isNull() ? std::nullopt : std::optional<QImage>(icon), "", table);
    cell->setAccessoryType(ui::CellAccessory::disclosureIndicator);
    cell->setAccessibleName(entries_.at(row).isBookmarks ? "bookmarksCell" : "");
    cell->setMinimumHeight(56);
    return cell;
}

void CatalogRootViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    if (displayingSearchResults_) {
        if (searchBar) searchBar->resignFirstResponder();
        std::weak_ptr<ui::ViewController> weak = shared_from_this();
        const int row = indexPath.row;
        mainQueue().asyncAfter(0.2, [weak, row] {
            if (auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock()))
                self->pushObject(row);
        });
        return;
    }
    if (std::size_t(indexPath.row) >= entries_.size()) return;
    auto screen = entries_[std::size_t(indexPath.row)].make();
    if (auto* navigation = navigationController(); navigation && screen)
        navigation->pushViewController(screen, true);
}

void CatalogRootViewController::accessoryButtonTapped(ui::TableView&, ui::IndexPath indexPath) {
    if (!displayingSearchResults_ || indexPath.row < 0 || std::size_t(indexPath.row) >= searchResults_.size())
        return;
    auto details = std::dynamic_pointer_cast<ui::ViewController>(
        searchResults_[std::size_t(indexPath.row)]->detailsViewController());
    if (auto* navigation = navigationController(); navigation && details)
        navigation->pushViewController(details, true);
}

void CatalogRootViewController::pushObject(int row) {
    if (row < 0 || std::size_t(row) >= searchResults_.size()) return;
    if (auto& select = CatalogSky::shared().selectAndLookAt) select(searchResults_[std::size_t(row)]);
    dismiss();
}

void CatalogRootViewController::goToPageForObject(const CelestialObjectPtr& object) {
    if (!object) return;
    auto list = std::dynamic_pointer_cast<ui::ViewController>(object->listViewController());
    auto details = std::dynamic_pointer_cast<ui::ViewController>(object->detailsViewController());
    auto* navigation = navigationController();
    if (!list || !details || !navigation) return;
    navigation->popToRootViewController(false);
    navigation->pushViewController(list, false);
    navigation->pushViewController(details, false);
}

} // namespace orvella
