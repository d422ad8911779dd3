#include "screens/ObjectLists.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "catalog/feeds/AsteroidDownloader.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "catalog/feeds/SatelliteDownloader.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/DispatchQueue.h"
#include "platform/Settings.h"
#include "screens/CatalogSupport.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/Exoplanet.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/SkyViewState.h"
#include "sky/Star.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/RefreshControl.h"
#include "ui/kit/TableView.h"

namespace orvella {

namespace {

template <typename List> std::vector<CelestialObjectPtr> asObjects(const List& list) {
    return std::vector<CelestialObjectPtr>(list.begin(), list.end());
}

std::size_t scalarCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// The observer's place in the scene at t: the body it stands on plus its offset from the centre.
Vec3d observerPosition(double t) {
    auto location = Location::current();
    return location ? observerPositionAtTime(*location, t) : Vec3d();
}

// Sorts stably by the key; keys that are not numbers go last.
template <typename Key>
std::vector<CelestialObjectPtr> stableSortedBy(std::vector<CelestialObjectPtr> list, Key key) {
    std::vector<std::pair<double, CelestialObjectPtr>> keyed;
    keyed.reserve(list.size());
    for (auto& object : list)
        keyed.emplace_back(key(*object), std::move(object));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    std::vector<CelestialObjectPtr> out;
    out.reserve(keyed.size());
    for (auto& [k, object] : keyed)
        out.push_back(std::move(object));
    return out;
}

// A magnitude of 99 stands for "no brightness"; it sorts with the magnitudes that are not numbers.
double brightnessKey(double magnitude) {
    return magnitude >= 99 ? std::nan("") : magnitude;
}

template <typename T> std::shared_ptr<ui::ViewController> make() {
    return std::make_shared<T>();
}

} // namespace

// ---- constellations, planets ----

ConstellationListViewController::ConstellationListViewController() {
    setWithObjects(asObjects(Constellation::constellations()));
}

PlanetListViewController::PlanetListViewController() {
    setWithObjects(asObjects(MovingObject::planets()));
}

// ---- stars ----

StarListViewController::StarListViewController() {
    setWithObjects(asObjects(Star::sample()));
}

void StarListViewController::viewDidLoad() {
    CelestialObjectTableViewController::viewDidLoad();
    reset();
}

void StarListViewController::viewWillAppear(bool animated) {
    CelestialObjectTableViewController::viewWillAppear(animated);
    refresh();
}

void StarListViewController::reset() {
    displayedObjects = objects;
    numObjects_ = Star::count();
    refresh();
}

std::vector<CelestialObjectPtr>
StarListViewController::sortedByBrightness(std::vector<CelestialObjectPtr> stars) {
    const Vec3d observer = observerPosition(SkyViewState::currentJulianDate());
    return stableSortedBy(std::move(stars), [&observer](CelestialObject& star) {
        return star.apparentMagnitudeFrom(observer);
    });
}

void StarListViewController::searchFor(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        reset();
        return;
    }
    if (scalarCount(*text) < 2) return;
    displayedObjects = sortedByBrightness(asObjects(Star::searchWithString(*text)));
    numObjects_ = std::int64_t(displayedObjects.size());
    refresh();
}

// ---- deep sky ----

DeepSkyObjectListViewController::DeepSkyObjectListViewController() {
    setWithObjects(asObjects(DeepSkyObject::all(filterCatalog)));
}

std::vector<CelestialObjectPtr> DeepSkyObjectListViewController::mergedSearch(const std::string& text) {
    std::vector<CelestialObjectPtr> merged;
    std::set<const CelestialObject*> seen;
    for (bool fuzzy : {false, true})
        for (auto& object : DeepSkyObject::searchFor(text, fuzzy))
            if (seen.insert(object.get()).second) merged.push_back(object);
    return merged;
}

void DeepSkyObjectListViewController::searchFor(const std::optional<std::string>& text) {
    stopSearchThread();
    if (text && scalarCount(*text) > 2)
        displayedObjects = mergedSearch(*text);
    else
        displayedObjects = objects;
    refresh();
}

// ---- meteor showers ----

MeteorShowerListViewController::MeteorShowerListViewController() {
    setWithObjects(asObjects(MeteorShower::sortedByNextPeak(SkyViewState::currentJulianDate() - 7)));
}

// ---- refreshable lists ----

void RefreshableListViewController::viewDidLoad() {
    CelestialObjectTableViewController::viewDidLoad();
    setupRefreshControl();
}

bool RefreshableListViewController::canRefreshFrom(CacheDownloader& source) {
    if (source.url()) return true;
    if (refreshControl) refreshControl->endRefreshing();
    presentAlertWithMessage(*this, localizedString("$FEED_REFRESH_NO_SERVER"));
    return false;
}

AsteroidListController::AsteroidListController() {
    setWithObjects(asObjects(MovingObject::asteroids()));
}

void AsteroidListController::update() {
    CacheDownloader& source = downloader ? *downloader : AsteroidDownloader::shared();
    if (!canRefreshFrom(source)) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    source.updateWithCallback([weak](std::optional<HttpError>, bool changed) {
        auto self = std::static_pointer_cast<AsteroidListController>(weak.lock());
        if (!self) return;
        if (self->refreshControl) self->refreshControl->endRefreshing();
        if (!changed) return;
        self->stopSearchThread();
        self->setWithObjects(asObjects(MovingObject::asteroids()));
        if (self->searchBar) self->searchBar->setText("");
        self->startSearchThreadWithSearchString("");
    });
}

CometListViewController::CometListViewController() {
    setWithObjects(asObjects(MovingObject::comets()));
    // The handler only reaches the screen while it exists, also when it was queued before the release.
    std::weak_ptr<bool> alive = alive_;
    observer_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        cometDataDidChange(), [this, alive](const std::string&, const Value&) {
            if (alive.lock()) dataDidChange();
        }));
}

const char* CometListViewController::cometDataDidChange() {
    return CometDownloader::kDataDidChange;
}

void CometListViewController::dataDidChange() {
    // The new list is shown as delivered; a running search over the old one is stopped first.
    stopSearchThread();
    objects = asObjects(MovingObject::comets());
    displayedObjects = objects;
    refresh();
}

std::vector<CelestialObjectPtr>
CometListViewController::sortWithObjects(std::vector<CelestialObjectPtr> list) {
    auto sky = SkyViewState::shared();
    const Vec3d camera = sky ? sky->cameraPosition() : Vec3d();
    const double t = SkyViewState::currentJulianDate();
    std::vector<CelestialObjectPtr> up, down;
    for (auto& object : list)
        (object->isUpAt(t) ? up : down).push_back(std::move(object));
    auto magnitude = [&camera](CelestialObject& object) { return object.apparentMagnitudeFrom(camera); };
    up = stableSortedBy(std::move(up), magnitude);
    down = stableSortedBy(std::move(down), magnitude);
    up.insert(up.end(), down.begin(), down.end());
    return up;
}

void CometListViewController::update() {
    CacheDownloader& source = downloader ? *downloader : CometDownloader::shared();
    if (!canRefreshFrom(source)) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    source.updateWithCallback([weak](std::optional<HttpError> error, bool) {
        auto self = std::static_pointer_cast<CometListViewController>(weak.lock());
        if (!self) return;
        if (error) ORV_LOG_ERROR(error->description);
        if (self->refreshControl) self->refreshControl->endRefreshing();
    });
}

SatelliteListViewController::SatelliteListViewController() {
    setWithObjects(asObjects(MovingObject::satellites()));
}

std::vector<CelestialObjectPtr>
SatelliteListViewController::sortWithObjects(std::vector<CelestialObjectPtr> list) {
    const double t = SkyViewState::currentJulianDate();
    auto location = Location::current();
    const Vec3d observer = observerPosition(t);
    std::vector<CelestialObjectPtr> up, down;
    for (auto& object : list) {
        const double altitude = location ? object->altitudeAtLocation(*location, t) : std::nan("");
        (altitude > 0 ? up : down).push_back(std::move(object));
    }
    up = stableSortedBy(std::move(up), [&observer, t](CelestialObject& object) {
        return brightnessKey(object.apparentMagnitudeAtTime(observer, t));
    });
    down = stableSortedBy(std::move(down),
                          [](CelestialObject& object) { return brightnessKey(object.absoluteMagnitude()); });
    up.insert(up.end(), down.begin(), down.end());
    return up;
}

std::string SatelliteListViewController::emptyListText() const {
    CacheDownloader& source = downloader ? *downloader : SatelliteDownloader::shared();
    return localizedString(source.url() ? "$NO_SATELLITES_REFRESH" : "$NO_SATELLITES_NO_SERVER");
}

void SatelliteListViewController::update() {
    CacheDownloader& source = downloader ? *downloader : SatelliteDownloader::shared();
    if (!canRefreshFrom(source)) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    source.updateWithCallback([weak](std::optional<HttpError>, bool changed) {
        auto self = std::static_pointer_cast<SatelliteListViewController>(weak.lock());
        if (!self) return;
        if (changed) {
            self->stopSearchThread();
            self->setWithObjects(asObjects(MovingObject::satellites()));
            self->refresh();
        }
        if (self->refreshControl) self->refreshControl->endRefreshing();
    });
}

ExoplanetListViewController::ExoplanetListViewController() {
    setWithObjects(asObjects(Exoplanet::exoplanets()));
}

void ExoplanetListViewController::update() {
    CacheDownloader& source = downloader ? *downloader : ExoplanetDownloader::shared();
    if (!canRefreshFrom(source)) return;
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    source.updateWithCallback([weak](std::optional<HttpError> error, bool changed) {
        auto self = std::static_pointer_cast<ExoplanetListViewController>(weak.lock());
        if (!self) return;
        if (self->refreshControl) self->refreshControl->endRefreshing();
        if (error) {
            const std::runtime_error failure(error->description);
            presentAlertFor(*self, &failure);
            return;
        }
        if (!changed) return;
        self->stopSearchThread();
        self->objects = asObjects(Exoplanet::exoplanets());
        self->displayedObjects = self->objects;
        self->refresh();
    });
}

// ---- factories ----

std::shared_ptr<ui::ViewController> makeConstellationList() {
    return make<ConstellationListViewController>();
}
std::shared_ptr<ui::ViewController> makeStarList() {
    return make<StarListViewController>();
}
std::shared_ptr<ui::ViewController> makeDeepSkyObjectList() {
    return make<DeepSkyObjectListViewController>();
}
std::shared_ptr<ui::ViewController> makePlanetList() {
    return make<PlanetListViewController>();
}
std::shared_ptr<ui::ViewController> makeMeteorShowerList() {
    return make<MeteorShowerListViewController>();
}
std::shared_ptr<ui::ViewController> makeAsteroidList() {
    return make<AsteroidListController>();
}
std::shared_ptr<ui::ViewController> makeCometList() {
    return make<CometListViewController>();
}
std::shared_ptr<ui::ViewController> makeSatelliteList() {
    return make<SatelliteListViewController>();
}
std::shared_ptr<ui::ViewController> makeExoplanetList() {
    return make<ExoplanetListViewController>();
}

void registerObjectListScreens() {
    auto plain = [](auto makeList) {
        return [makeList](const std::vector<CelestialObjectPtr>&) -> ScreenPtr {
            return std::dynamic_pointer_cast<Screen>(makeList());
        };
    };
    ObjectScreens::setListFactory("constellation", plain(&makeConstellationList));
    ObjectScreens::setListFactory("star", plain(&makeStarList));
    ObjectScreens::setListFactory("deepSky", plain(&makeDeepSkyObjectList));
    ObjectScreens::setListFactory("planet", plain(&makePlanetList));
    ObjectScreens::setListFactory("meteorShower", plain(&makeMeteorShowerList));
    ObjectScreens::setListFactory("minorPlanet", plain(&makeAsteroidList));
    ObjectScreens::setListFactory("comet", plain(&makeCometList));
    ObjectScreens::setListFactory("satellite", plain(&makeSatelliteList));
    ObjectScreens::setListFactory("exoplanet", plain(&makeExoplanetList));
    // A body's moons, listed as given.
    ObjectScreens::setListFactory("moons", [](const std::vector<CelestialObjectPtr>& moons) -> ScreenPtr {
        auto list = std::make_shared<CelestialObjectTableViewController>();
        list->setWithObjects(moons);
        return list;
    });
}

} // namespace orvella
