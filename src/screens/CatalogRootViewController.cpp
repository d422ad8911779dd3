/*
 * The catalog's root screen: a table of category entries, each building and pushing its own
 * screen, plus a search mode that replaces the rows with matching sky objects. Searches run as
 * BackgroundSearch work. search() walks copies of the object lists, checks a cancel mark, and
 * orders the matches by tier and magnitude; the closure it returns applies them only while search
 * mode is still on. The search-bar callbacks keep displayingSearchResults_, searchResults_,
 * deliveredText_ and openFirstWhenDelivered_ in step, so Enter opens the right row whether the
 * results came before or after it. One instance is kept as the shared root.
 */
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
#include "sky/SearchText.h"
#include "sky/Star.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Image.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TextField.h"

namespace orvella {

namespace {

// A function-local static, created on first use. It holds a strong pointer, so the root lives
// until setShared replaces it.
std::shared_ptr<CatalogRootViewController>& sharedRoot() {
    static std::shared_ptr<CatalogRootViewController> root;
    return root;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "Mü" is 3 bytes and counts
// 2; "é" is 2 bytes and counts 1.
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
        // The atomic is read only on every 10,000th call. Once stopped, the counter stays stopped.
        ++tested_;
        if (tested_ % 10000 == 0 && cancelled_ && *cancelled_) stopped_ = true;
        return !stopped_;
    }
    // Reads the mark directly, so it also catches a cancel that arrived between two checkpoints.
    bool stopped() const { return stopped_ || (cancelled_ && *cancelled_); }

private:
    const std::atomic<bool>* cancelled_;
    std::int64_t tested_ = 0;
    bool stopped_ = false;
};

// The names an object goes by: its name, its list text and the texts it is searched by (each of them
// also cut at its commas: "Dog Star, α CMa"), a deep-sky object's catalogue names, a star's names.
std::vector<std::string> namesOf(const CelestialObject& object) {
    std::vector<std::string> names{object.name(), object.tableText()};
    for (const std::string& text : object.stringsToSearch())
        names.push_back(text);
    if (auto* deepSky = dynamic_cast<const DeepSkyObject*>(&object))
        for (const std::string& text : deepSky->searchStrings())
            names.push_back(text);
    if (auto* star = dynamic_cast<const Star*>(&object))
        for (const std::string& text : star->names())
            names.push_back(text);
    // Only texts containing ", " are split. Every piece, the first included, is appended after all
    // the whole names. "Dog Star, α CMa" adds "Dog Star" and "α CMa".
    std::vector<std::string> parts;
    for (const std::string& text : names) {
        if (text.find(", ") == std::string::npos) continue;
        for (std::size_t from = 0;;) {
            const std::size_t comma = text.find(", ", from);
            parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            // Skips the comma and its space. A trailing ", " leaves an empty piece, which nameRank
            // skips.
            from = comma + 2;
        }
    }
    names.insert(names.end(), parts.begin(), parts.end());
    return names;
}

// How a name answers the search text (folded for search): 0 one of the object's names is the text,
// 1 one begins with it, 2 it only contains the text's words.
int nameRank(const CelestialObject& object, const std::string& foldedText) {
    // Returns 0 on the first exact folded match; any prefix match lowers the default 2 to 1. With
    // the text "sir", "Sirius" ranks 1. compare() with a length beyond the name's end compares the
    // whole name, so a name shorter than the text never counts as a prefix.
    int rank = 2;
    for (const std::string& name : namesOf(object)) {
        if (name.empty()) continue;
        const std::string folded = foldForSearch(name);
        if (folded == foldedText) return 0;
        if (folded.compare(0, foldedText.size(), foldedText) == 0) rank = 1;
    }
    return rank;
}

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

// Does nothing without a shared root or a navigation controller. It pops only when a screen sits
// above the root.
void CatalogRootViewController::resetCatalog() {
    auto root = sharedRoot();
    if (!root) return;
    if (auto* navigation = root->navigationController())
        if (navigation->viewControllers().size() > 1) navigation->popToRootViewController(true);
}

// Each entry holds a title key, an icon name and a factory. The last flag is set only on Bookmarks
// and is used for the cell's accessible name. Every selection builds a fresh screen.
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
    // Under two code points the result is an empty list, not nullopt, so it is delivered as an
    // empty result set. nullopt always means the search was cancelled.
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
    // The exact batch is the object whose unique id is the text, followed by the deep-sky objects
    // searchFor returns with false.
    const CelestialObjectPtr byId = CelestialObject::findByUniqueId(text);
    if (byId) exact.push_back(byId);
    for (const auto& object : DeepSkyObject::searchFor(text, false))
        exact.push_back(object);
    // Cancellation is checked between phases, as well as inside the walks.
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
    // A stable sort, so objects with equal keys keep their walk order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });

    // The object whose identifier is the text first; then the objects named the text (the whole
    // deep-sky names of the exact batch among them), then those with a name that begins with it, then
    // the rest; each group in the order above (exact batch, then brightest first).
    std::vector<std::pair<int, CelestialObjectPtr>> tiered;
    // Duplicates are found by raw pointer, so an object from the exact batch keeps its tier when a
    // walk finds it again. Tiers are 0 for the id match, 1 for the rest of the exact batch, and 1
    // + nameRank (1 to 3) for walked objects. An exact-batch object and a walked object named the
    // text both get tier 1; the exact one stays first because it was added first and the sort is
    // stable.
    std::set<const CelestialObject*> seen;
    const std::string folded = foldForSearch(text);
    for (auto& object : exact)
        if (seen.insert(object.get()).second) tiered.emplace_back(object == byId ? 0 : 1, std::move(object));
    for (auto& [key, object] : keyed)
        if (seen.insert(object.get()).second) {
            // nameRank builds many strings per object, so these passes count toward the cancel
            // checks too.
            if (!counter.keepGoing()) return std::nullopt;
            tiered.emplace_back(1 + nameRank(*object, folded), std::move(object));
        }
    std::stable_sort(tiered.begin(), tiered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    results.reserve(tiered.size());
    for (auto& [tier, object] : tiered)
        results.push_back(std::move(object));
    return results;
}

void CatalogRootViewController::viewDidLoad() {
    TableWithSearchVC::viewDidLoad();
    searchResults_.clear();
    displayingSearchResults_ = false;
    // Entries are built before localize, which reads entries_.
    entries_ = makeEntries();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    languageObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        "TranslateLanguageChanged", [weak](const std::string&, const Value&) {
            // The observer holds only a weak pointer, so a language change after the screen is
            // gone does nothing.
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

void CatalogRootViewController::viewWillAppear(bool animated) {
    TableWithSearchVC::viewWillAppear(animated);
    // Only on returning to search mode. An empty field goes back to the entries. Otherwise the
    // search runs again only when none is running and the delivered results are for another text,
    // for example "vega" delivered while the field now reads "veg".
    if (!displayingSearchResults_ || !searchBar) return;
    const std::string text = searchBar->text();
    if (text.empty())
        showEntries();
    else if (!isSearching() && deliveredText_ != text)
        doSearchForText(text);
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
    // The bar is touched only once the view is loaded. entryTitles_ is rebuilt in the order of
    // entries_, so one row index serves both in cellForRow.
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

// Clears the search state at once, unlike doneSearch, and clears it even when the entries are
// already showing.
void CatalogRootViewController::showEntries() {
    cancelSearch();
    openFirstWhenDelivered_ = false;
    deliveredText_.reset();
    if (activityIndicator) activityIndicator->stopAnimating();
    searchResults_.clear();
    noResults_ = false;
    if (!displayingSearchResults_) return;
    displayingSearchResults_ = false;
    if (tableView)
        if (auto row = tableView->indexPathForSelectedRow()) tableView->deselectRow(*row, false);
    setLeftCatalogButton(false);
    setTitle(localizedString("Catalog"));
    refreshTable();
}

// Cancels at once, but the view changes are posted to the main queue. A weak pointer makes them do
// nothing if the screen is gone.
void CatalogRootViewController::doneSearch() {
    cancelSearch();
    openFirstWhenDelivered_ = false;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    mainQueue().async([weak] {
        auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock());
        if (!self) return;
        if (self->activityIndicator) self->activityIndicator->stopAnimating();
        if (self->searchBar) self->searchBar->resignFirstResponder();
        self->setLeftCatalogButton(false);
        self->setTitle(localizedString("Catalog"));
        self->searchResults_.clear();
        self->deliveredText_.reset();
        self->noResults_ = false;
        self->displayingSearchResults_ = false;
        self->refreshTable();
    });
}

BackgroundSearch::Work CatalogRootViewController::searchForText(const std::string& text) {
    // An empty text ends search mode and returns empty work.
    if (text.empty()) {
        doneSearch();
        return {};
    }
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    return [text, weak](const BackgroundSearch::Cancelled& cancelled) -> std::function<void()> {
        auto found = search(text, &cancelled);
        // A cancelled search delivers nothing, so older results stay shown.
        if (!found) return {};
        return [weak, text, results = std::move(*found)]() mutable {
            auto self = std::static_pointer_cast<CatalogRootViewController>(weak.lock());
            // Results that arrive after the search was closed stay away from the entries.
            if (!self || !self->displayingSearchResults_) return;
            self->searchResults_ = std::move(results);
            self->noResults_ = self->searchResults_.empty();
            self->deliveredText_ = text;
            // Enter came before the results: the first one opens now.
            if (self->openFirstWhenDelivered_ && self->searchBar && self->searchBar->text() == text) {
                self->openFirstWhenDelivered_ = false;
                if (!self->searchResults_.empty() && self->tableView)
                    self->didSelectRow(*self->tableView, {0, 0});
            }
        };
    };
}

void CatalogRootViewController::searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) {
    // The first non-empty text switches to search mode.
    if (!displayingSearchResults_ && !text.empty()) beginSearch();
    // The rows shown are an older text's until the new results come: none is highlighted for Enter.
    openFirstWhenDelivered_ = false;
    deliveredText_.reset();
    if (tableView)
        if (auto row = tableView->indexPathForSelectedRow()) tableView->deselectRow(*row, false);
    TableWithSearchVC::searchBarTextDidChange(bar, text);
}

void CatalogRootViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    bar.resignFirstResponder();
    const std::string text = bar.text();
    if (text.empty() || !displayingSearchResults_) return;
    // Results count as the current ones only when no search is running and they were delivered for
    // exactly this text.
    if (!isSearching() && deliveredText_ == text) {
        // The results are the text's: Enter opens the highlighted one, else the first. The highlight
        // goes, so that the window's own Enter does not open it a second time.
        if (showsNoResults() || !tableView) return;
        const ui::IndexPath row = tableView->indexPathForSelectedRow().value_or(ui::IndexPath{0, 0});
        tableView->deselectRow(row, false);
        didSelectRow(*tableView, row);
        return;
    }
    // The text's search runs (each change starts one) or has not run yet: its first result opens.
    openFirstWhenDelivered_ = true;
    // A search already running for this text will open the first row when it delivers.
    if (!isSearching()) doSearchForText(text);
}

void CatalogRootViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    TableWithSearchVC::searchBarCancelButtonClicked(bar);
    doneSearch();
}

// Returns false outside search mode, leaving the cancel to the caller.
bool CatalogRootViewController::performCancel() {
    if (!displayingSearchResults_ || !searchBar) return false;
    searchBarCancelButtonClicked(*searchBar);
    return true;
}

void CatalogRootViewController::searchBarTextDidBeginEditing() {
    if (displayingSearchResults_) return;
    beginSearch();
    // The field keeps the last text (Find selects it): its results show again until it is replaced.
    if (searchBar && !searchBar->text().empty()) doSearchForText(searchBar->text());
}

void CatalogRootViewController::searchBarTextDidEndEditing() {
    if (searchBar && searchBar->text().empty()) doneSearch();
}

int CatalogRootViewController::numberOfRows(ui::TableView&, int) {
    // One row holds the "No results" placeholder.
    if (showsNoResults()) return 1;
    return int(displayingSearchResults_ ? searchResults_.size() : entryTitles_.size());
}

ui::TableCell* CatalogRootViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    // The placeholder cell is disabled and has no accessory.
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
        // The row is captured and opened after 0.2 seconds, once the field has let go of the
        // keyboard. pushObject checks the range again, since the results may change in that time.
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
    // Only search results have accessory buttons; rows outside the results are ignored.
    if (!displayingSearchResults_ || indexPath.row < 0 || std::size_t(indexPath.row) >= searchResults_.size())
        return;
    auto details = std::dynamic_pointer_cast<ui::ViewController>(
        searchResults_[std::size_t(indexPath.row)]->detailsViewController());
    if (auto* navigation = navigationController(); navigation && details)
        navigation->pushViewController(details, true);
}

void CatalogRootViewController::pushObject(int row) {
    if (row < 0 || std::size_t(row) >= searchResults_.size()) return;
    // The screen is dismissed even when no selectAndLookAt hook is set.
    if (auto& select = CatalogSky::shared().selectAndLookAt) select(searchResults_[std::size_t(row)]);
    dismiss();
}

void CatalogRootViewController::goToPageForObject(const CelestialObjectPtr& object) {
    if (!object) return;
    auto list = std::dynamic_pointer_cast<ui::ViewController>(object->listViewController());
    auto details = std::dynamic_pointer_cast<ui::ViewController>(object->detailsViewController());
    auto* navigation = navigationController();
    // The stack is rebuilt as root, then list, then details, without animation, and only when all
    // three exist; otherwise the navigation stays as it is.
    if (!list || !details || !navigation) return;
    navigation->popToRootViewController(false);
    navigation->pushViewController(list, false);
    navigation->pushViewController(details, false);
}

} // namespace orvella
