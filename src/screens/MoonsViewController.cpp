#include "screens/MoonsViewController.h"

#include <stdexcept>

#include "catalog/feeds/MoonDownloader.h"
#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "platform/Translate.h"
#include "screens/AlmanacPictures.h"
#include "screens/CatalogSupport.h"
#include "sky/SkyViewState.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/NavigationController.h"

namespace orvella {

MoonsViewController::MoonsViewController() = default;
MoonsViewController::~MoonsViewController() = default;

std::vector<MoonsViewController::Section>
MoonsViewController::sectionsFor(const std::vector<MovingObjectPtr>& moons, const std::string& text) {
    std::vector<Section> sections;
    for (const auto& moon : moons) {
        if (!moon || (!text.empty() && !moon->matchesWithString(text))) continue;
        auto parent = moon->parent.lock();
        if (!parent) continue;
        auto section = std::find_if(sections.begin(), sections.end(),
                                    [&parent](const Section& s) { return s.planet == parent; });
        if (section == sections.end())
            sections.push_back({parent, {moon}});
        else
            section->moons.push_back(moon);
    }
    return sections;
}

void MoonsViewController::viewDidLoad() {
    TableWithSearchVC::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    updateButton_ = std::make_shared<ui::BarButtonItem>(
        localizedString("Update"), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<MoonsViewController>(weak.lock())) self->updateMoons();
        });
    navigationItem().setRightBarButtonItems({updateButton_});
    addCloseButton(shared_from_this());
    tableSections_ = sectionsFor(MovingObject::moons(), "");
    languageObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        "TranslateLanguageChanged", [weak](const std::string&, const Value&) {
            if (auto self = std::static_pointer_cast<MoonsViewController>(weak.lock())) self->localize();
        }));
    localize();
}

void MoonsViewController::localize() {
    setTitle(localizedString("Moons"));
    if (updateButton_) {
        // The bar shows the items' titles as they are set: rebuild the button with the new title.
        auto items = navigationItem().rightBarButtonItems();
        std::weak_ptr<ui::ViewController> weak = shared_from_this();
        auto button = std::make_shared<ui::BarButtonItem>(
            localizedString("Update"), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
                if (auto self = std::static_pointer_cast<MoonsViewController>(weak.lock()))
                    self->updateMoons();
            });
        std::replace(items.begin(), items.end(), updateButton_, button);
        updateButton_ = button;
        navigationItem().setRightBarButtonItems(items);
    }
    if (tableView) tableView->reloadData();
}

BackgroundSearch::Work MoonsViewController::searchForText(const std::string& text) {
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    return [text, weak,
            moons = MovingObject::moons()](const BackgroundSearch::Cancelled&) -> std::function<void()> {
        auto sections = sectionsFor(moons, text);
        return [weak, sections = std::move(sections)]() mutable {
            if (auto self = std::static_pointer_cast<MoonsViewController>(weak.lock()))
                self->tableSections_ = std::move(sections);
        };
    };
}

void MoonsViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
    TableWithSearchVC::searchBarCancelButtonClicked(bar);
    cancelSearch();
    tableSections_ = sectionsFor(MovingObject::moons(), "");
    if (tableView) tableView->reloadData();
}

void MoonsViewController::updateMoons() {
    if (activityIndicator) activityIndicator->startAnimating();
    CacheDownloader& source = downloader ? *downloader : MoonDownloader::shared();
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    if (!source.url()) {
        if (activityIndicator) activityIndicator->stopAnimating();
        return;
    }
    source.updateWithCallback([weak](std::optional<HttpError> error, bool changed) {
        auto self = std::static_pointer_cast<MoonsViewController>(weak.lock());
        if (!self) return;
        if (error) {
            const std::runtime_error failure(error->description);
            presentAlertFor(*self, &failure);
        }
        if (self->activityIndicator) self->activityIndicator->stopAnimating();
        if (changed) {
            self->cancelSearch();
            self->tableSections_ = sectionsFor(MovingObject::moons(), "");
            if (self->tableView) self->tableView->reloadData();
        }
    });
}

MovingObjectPtr MoonsViewController::satelliteForIndexPath(ui::IndexPath indexPath) const {
    if (indexPath.section < 0 || std::size_t(indexPath.section) >= tableSections_.size()) return nullptr;
    const auto& moons = tableSections_[std::size_t(indexPath.section)].moons;
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= moons.size()) return nullptr;
    return moons[std::size_t(indexPath.row)];
}

int MoonsViewController::numberOfSections(ui::TableView&) {
    return int(tableSections_.size());
}

int MoonsViewController::numberOfRows(ui::TableView&, int section) {
    return int(tableSections_.at(std::size_t(section)).moons.size());
}

std::optional<std::string> MoonsViewController::titleForHeader(ui::TableView&, int section) {
    return tableSections_.at(std::size_t(section)).planet->name();
}

ui::TableCell* MoonsViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    MovingObjectPtr moon = satelliteForIndexPath(indexPath);
    std::string title = Translate::usingDictionary(moon->names, std::nullopt).value_or("?");
    PicturePtr picture = moon->bundleThumbnail();
    if (!picture) picture = moon->categoryThumbnail();
    if (!picture) picture = moon->snapshotImage(Vec2d(96, 96));
    QImage image = almanac::imageFromPicture(picture);
    TableViewCell* cell = TableViewCell::withText(
        title, image.isNull() ? std::nullopt : std::optional<QImage>(image), "", table);
    cell->setAccessoryType(ui::CellAccessory::detailButton);
    auto sky = SkyViewState::shared();
    cell->setEnabled(!sky || sky->isAboveHorizon(moon->position()));
    return cell;
}

void MoonsViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    MovingObjectPtr moon = satelliteForIndexPath(indexPath);
    if (!moon) return;
    if (auto& select = CatalogSky::shared().selectAndLookAt) select(moon);
    dismiss();
}

void MoonsViewController::accessoryButtonTapped(ui::TableView&, ui::IndexPath indexPath) {
    MovingObjectPtr moon = satelliteForIndexPath(indexPath);
    if (!moon) return;
    // The object model hands a moon tagged "satellite" to the satellite screen, any other to the general one.
    auto details = std::dynamic_pointer_cast<ui::ViewController>(moon->detailsViewController());
    if (auto* navigation = navigationController(); navigation && details)
        navigation->pushViewController(details, true);
}

} // namespace orvella
