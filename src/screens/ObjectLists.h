#pragma once
// The catalogue's list screens, one per kind of sky object. Each decides which objects it lists, in
// which order, and how its search works; the four whose data is downloaded (planetoids, comets,
// satellites, exoplanets) also refresh from their feed. Each list is made with its plain constructor.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "screens/CelestialObjectTableViewController.h"

namespace orvella {

class CacheDownloader;

class ConstellationListViewController : public CelestialObjectTableViewController {
public:
    ConstellationListViewController();
    std::string titleKey() const override { return "Constellations"; }
};

class PlanetListViewController : public CelestialObjectTableViewController {
public:
    PlanetListViewController();
    std::string titleKey() const override { return "Planets"; }
};

// The first thousand stars by catalogue number (the Sun first); the count shows the whole catalogue. Its
// search asks the star catalogue and lists what it finds brightest first as seen by the observer.
class StarListViewController : public CelestialObjectTableViewController {
public:
    StarListViewController();
    std::string titleKey() const override { return "Stars"; }
    std::int64_t numObjects() const override { return numObjects_; }
    void reset();
    void searchFor(const std::optional<std::string>& text) override;
    // Brightest first for the observer at the sky view's date; magnitudes that are not numbers last.
    static std::vector<CelestialObjectPtr> sortedByBrightness(std::vector<CelestialObjectPtr> stars);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::int64_t numObjects_ = 0;
};

// The deep-sky catalogue (limited by the catalogue filter when one is set), brightest first. Texts of
// three characters or more list the exact name matches, then the prefix matches, each object once.
class DeepSkyObjectListViewController : public CelestialObjectTableViewController {
public:
    DeepSkyObjectListViewController();
    std::string titleKey() const override { return "Deep Sky"; }
    void searchFor(const std::optional<std::string>& text) override;
    // The exact results, then the prefix results not met before.
    static std::vector<CelestialObjectPtr> mergedSearch(const std::string& text);
};

// The showers by their next peak, counted from a week before the sky date when the list is made.
class MeteorShowerListViewController : public CelestialObjectTableViewController {
public:
    MeteorShowerListViewController();
    std::string titleKey() const override { return "Meteor Showers"; }
};

// A list that downloads its data again on request. `downloader` replaces the kind's shared feed (tests).
class RefreshableListViewController : public CelestialObjectTableViewController {
public:
    CacheDownloader* downloader = nullptr;

protected:
    void viewDidLoad() override;
    // With no data server set, ends the refresh and says so in an alert; false then.
    bool canRefreshFrom(CacheDownloader& source);
};

class AsteroidListController : public RefreshableListViewController {
public:
    AsteroidListController();
    std::string titleKey() const override { return "Planetoids"; }
    void update() override;
};

// Visible comets first, then the brightest seen from the camera; follows "cometDataDidChange".
class CometListViewController : public RefreshableListViewController {
public:
    CometListViewController();
    std::string titleKey() const override { return "Comets"; }
    void update() override;
    std::vector<CelestialObjectPtr> sortWithObjects(std::vector<CelestialObjectPtr> list) override;
    void dataDidChange();
    static const char* cometDataDidChange();

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ObserverToken observer_;
};

// Satellites above the horizon first; within each group the brightest first, no magnitude (99) last.
class SatelliteListViewController : public RefreshableListViewController {
public:
    SatelliteListViewController();
    std::string titleKey() const override { return "Satellites"; }
    void update() override;
    // No satellite: their element sets are older than the 28 days they are used for, and, when no data
    // server is set, there is no way to fetch newer ones.
    std::string emptyListText() const override;
    std::vector<CelestialObjectPtr> sortWithObjects(std::vector<CelestialObjectPtr> list) override;
};

class ExoplanetListViewController : public RefreshableListViewController {
public:
    ExoplanetListViewController();
    std::string titleKey() const override { return "Exoplanets"; }
    void update() override;
};

// Plain factories for the catalogue and the main screen.
std::shared_ptr<ui::ViewController> makeConstellationList();
std::shared_ptr<ui::ViewController> makeStarList();
std::shared_ptr<ui::ViewController> makeDeepSkyObjectList();
std::shared_ptr<ui::ViewController> makePlanetList();
std::shared_ptr<ui::ViewController> makeMeteorShowerList();
std::shared_ptr<ui::ViewController> makeAsteroidList();
std::shared_ptr<ui::ViewController> makeCometList();
std::shared_ptr<ui::ViewController> makeSatelliteList();
std::shared_ptr<ui::ViewController> makeExoplanetList();

// Registers the list screen of every kind with the object model (an object's listViewController), and
// a generic list for a body's moons ("moons").
void registerObjectListScreens();

} // namespace orvella
