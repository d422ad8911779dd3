#include "shell/SetupWorker.h"
#include "shell/TimeZonePlace.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <vector>

#include "astro/Location.h"
#include "catalog/DSOSprite.h"
#include "catalog/feeds/AsteroidDownloader.h"
#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/CometDownloader.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/MoonDownloader.h"
#include "catalog/feeds/SatelliteDownloader.h"
#include "events/NotificationScheduler.h"
#include "events/NotificationSchedulers.h"
#include "events/NotificationUpdate.h"
#include "events/NotificationWorker.h"
#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/AppSettings.h"
#include "platform/ApplicationNotifications.h"
#include "platform/LocalNotificationCenter.h"
#include "platform/Settings.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "render/models/MakeMetalModel.h"
#include "sky/Constellation.h"
#include "sky/DeepSkyObject.h"
#include "sky/Exoplanet.h"
#include "sky/MeteorShower.h"
#include "sky/MovingObject.h"
#include "sky/MovingObjectCodable.h"
#include "sky/Star.h"

namespace orvella {

SetupWorker& SetupWorker::shared() {
    static SetupWorker* worker = new SetupWorker(); // lives for the whole run
    return *worker;
}

void SetupWorker::note(const std::string& call) {
    if (trace) trace(call);
}

void SetupWorker::onMainAndWait(const std::function<void()>& task) {
    if (mainQueue().isCurrent()) {
        task();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> waited = done->get_future();
    mainQueue().async([task, done] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    waited.get();
}

void SetupWorker::setup() {
    note("setup");
    if (services.makeSkyView) {
        const auto start = std::chrono::steady_clock::now();
        services.makeSkyView();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ORV_LOG_INFO("Sky view made in " + std::to_string(seconds) + " s");
        note("makeSkyView");
    }
    if (!queue_) queue_ = std::make_unique<SerialQueue>("setup");
    // Decoding the moving-object files is most of loading the solar system (step 3) and of making the
    // downloaders (step 4, on the main queue): it is done beside the steps before them instead, and the
    // loads take the decoded files.
    std::vector<std::filesystem::path> files;
    for (const char* name : {"planets", "asteroids"})
        if (auto path = bundleResource(name, "json")) files.push_back(*path);
    feedFiles_.clear();
    for (const char* name : {"satellites.json", "comets.json", "asteroidOrbits.json", "moons.json"})
        if (auto path = CacheDownloader::copyLoadedAtCreation(name)) feedFiles_.push_back(*path);
    files.insert(files.end(), feedFiles_.begin(), feedFiles_.end());
    // A quit during the steps (the window's, or a signal's) announces the end of the run: from then on
    // the decoding of the stored feed copies, which takes long for a large copy, gives up at its next
    // interruption point and the steps not begun are skipped, so the run ends at once instead of after a
    // start-up it no longer needs. What was stored stays as it is: nothing is taken, nothing written.
    runEnding_ = false;
    givenUp_ = false;
    runEnds_ = ObserverToken(NotificationCenter::shared().addObserver(
        applicationWillTerminate, [this](const std::string&, const Value&) { runEnding_ = true; }));
    for (const auto& path : files)
        filesDecoded_.push_back(std::async(std::launch::async, [this, path] {
            untilTheRunEnds([&] {
                if (auto bytes = readFile(path)) DecodedAsteroidsFile::prepare(std::move(*bytes));
            });
        }));
    queue_->async([this] { runSteps(); });
}

bool SetupWorker::untilTheRunEnds(const std::function<void()>& work) const {
    InterruptionScope endOfRun([this] { return runEnding(); });
    try {
        work();
        return true;
    } catch (const WorkInterrupted&) {
        return false;
    }
}

void SetupWorker::giveUp(const char* before) {
    ORV_LOG_INFO(std::string("The run ends: set-up given up before ") + before);
    for (auto& file : filesDecoded_)
        file.wait();
    filesDecoded_.clear();
    DecodedAsteroidsFile::discardPrepared();
    discardPreparedMovingObjects();
    mainQueue().async([this] { givenUp_ = true; });
}

void SetupWorker::runSteps() {
    using Step = void (SetupWorker::*)();
    static constexpr Step steps[] = {&SetupWorker::stepSettings, &SetupWorker::stepCatalogues,
                                     &SetupWorker::stepSolarSystem, &SetupWorker::stepServices,
                                     &SetupWorker::stepNotifications};
    static constexpr const char* names[] = {"settings", "catalogues", "solar system", "services",
                                            "notifications"};
    for (int i = 0; i < 5; ++i) {
        if (runEnding()) {
            giveUp(names[i]);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        // Called through a local: GCC 12 with -fsanitize=undefined bounds-checks an indexed member-function
        // pointer call with a register it never set, and stops the program.
        const Step step = steps[i];
        (this->*step)();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ORV_LOG_INFO("Set-up step " + std::to_string(i + 1) + " (" + names[i] +
                     "): " + std::to_string(seconds) + " s");
        // A step the end of the run cut short reports no progress: nothing more is shown.
        if (runEnding()) {
            giveUp(i + 1 < 5 ? names[i + 1] : "the became-active routine");
            return;
        }
        const float progress = progressAfterStep(i);
        mainQueue().async([this, progress] {
            if (delegate) delegate->updateTo(progress);
        });
    }
    // The main queue runs in order: the report of 1.0 comes before this.
    mainQueue().async([this] {
        // Announced while this waited for its turn: the became-active routine is not for a run that ends.
        if (runEnding())
            givenUp_ = true;
        else
            finish();
    });
}

void SetupWorker::stepSettings() {
    appSettings().load();
    AppSettings::saveLater(appSettings());
    note("AppSettings.load");
    if (services.loadDebugMode) {
        onMainAndWait([this] {
            services.loadDebugMode();
            debugModeActive_ = ObserverToken(NotificationCenter::shared().addMainObserver(
                applicationDidBecomeActive, [this](const std::string&, const Value&) {
                    if (services.loadDebugMode) services.loadDebugMode();
                }));
        });
        note("DebugMode.load");
    }
    loadDeltaTTable();
    note("loadDeltaTTable");
    // Styles and translations broadcast to the widgets: both on the main queue. Translate::setup also
    // installs the lookup behind the number formatter's translation.
    onMainAndWait([] {
        Styles::setup();
        Translate::setup();
    });
    note("Styles.setup");
    note("Translate.setup");
}

void SetupWorker::stepCatalogues() {
    Constellation::loadSettings();
    Constellation::loadConstellations();
    constellationResign_ = ObserverToken(NotificationCenter::shared().addObserver(
        applicationWillResignActive,
        [](const std::string&, const Value&) { Constellation::saveSettings(); }));
    Constellation::initTextures();
    note("Constellation.load");
    Star::loadStars();
    note("Star.loadStars");
    DeepSkyObject::loadObjects();
    note("DeepSkyObject.loadObjects");
    DSOSprite::load_sprites();
    note("DSOSprite.load_sprites");
}

void SetupWorker::stepSolarSystem() {
    MeteorShower::loadShowers();
    note("MeteorShower.loadShowers");
    // Bodies carry their 3D models only when the factory is there before they are built.
    installMetalModelFactory();
    MovingObject::loadPlanets();
    note("MovingObject.loadPlanets");
    MovingObject::loadAsteroids();
    note("MovingObject.loadAsteroids");
    MovingObject::loadMoons();
    note("MovingObject.loadMoons");
}

void SetupWorker::stepServices() {
    for (auto& file : filesDecoded_)
        file.wait();
    filesDecoded_.clear();
    // The feeds' objects are made side by side here, now that every list their records may refer to is
    // loaded, instead of one feed after the other on the main queue; the downloaders take them.
    std::vector<std::future<void>> made;
    for (const auto& path : feedFiles_)
        made.push_back(std::async(std::launch::async, [this, path] {
            untilTheRunEnds([&] {
                if (auto bytes = readFile(path)) prepareMovingObjects(std::move(*bytes));
            });
        }));
    for (auto& m : made)
        m.wait();
    // The end of the run is announced on the main queue, so it is known exactly there: once it is, the
    // downloaders are not made (each would read its stored copy whole, the one prepared for it dropped).
    bool downloadersMade = false;
    onMainAndWait([this, &downloadersMade] {
        if (runEnding()) return;
        makeDownloaders();
        // The exoplanet list through the feed just made (its timer too lives on the main queue).
        Exoplanet::loadExoplanets();
        downloadersMade = true;
    });
    DecodedAsteroidsFile::discardPrepared();
    discardPreparedMovingObjects();
    if (!downloadersMade) return;
    note("makeDownloaders");
    note("Exoplanet.loadExoplanets");
    Location::startup();
    // No place stored (or none that could be read, which was put aside): the place of the time zone.
    startFromTimeZonePlace(std::filesystem::exists(pathForDocumentsFile(kLocationFile)));
    note("Location.startup");
    // The catalogues, the solar system and the observer's place are there: the first view is known.
    if (services.readAheadFirstView) mainQueue().async([this] { services.readAheadFirstView(); });
    onMainAndWait([] { Settings::shared().read(); });
    note("Settings.read");
    if (services.startWatchLink) {
        onMainAndWait([this] { services.startWatchLink(); });
        note("WatchWorker.start");
    }
}

namespace {

// Update passes asked for in a row (each scheduler asks for one as it starts) run as one pass, with every
// forced topic, a moment later: the pending requests are fetched just before it runs, so it sees what
// the previous pass added instead of recalculating everything once per scheduler.
void installCoalescedUpdatePass() {
    struct Pending {
        std::mutex lock;
        bool queued = false;
        std::vector<std::string> topics;
    };
    static Pending* pending = new Pending(); // lives for the whole run
    NotificationScheduler::setUpdatePassStarter([](const std::vector<std::string>& forcedTopics) {
        {
            std::lock_guard guard(pending->lock);
            for (const std::string& topic : forcedTopics)
                if (std::find(pending->topics.begin(), pending->topics.end(), topic) == pending->topics.end())
                    pending->topics.push_back(topic);
            if (pending->queued) return;
            pending->queued = true;
        }
        mainQueue().asyncAfter(SetupWorker::kUpdatePassDelay, [] {
            std::vector<std::string> topics;
            {
                std::lock_guard guard(pending->lock);
                topics.swap(pending->topics);
                pending->queued = false;
            }
            auto center = LocalNotificationCenter::current();
            if (!center) return;
            center->getPendingRequests([topics](std::vector<NotificationRequest> requests) {
                updateNotificationsOnMainQueue(std::move(requests), topics);
            });
        });
    });
}

} // namespace

void SetupWorker::stepNotifications() {
    onMainAndWait([] {
        installNotificationUpdatePass();
        installCoalescedUpdatePass();
        startNotificationSchedulers();
    });
    note("startNotificationSchedulers");
}

void SetupWorker::makeDownloaders() {
    satelliteDownloader = &SatelliteDownloader::shared();
    // The shared comet feed: a second one would download and replace the list twice.
    cometDownloader = &CometDownloader::shared();
    exoplanetDownloader = &ExoplanetDownloader::shared();
    asteroidDownloader = &AsteroidDownloader::shared();
    moonDownloader = &MoonDownloader::shared();
}

void SetupWorker::finish() {
    note("finish");
    appDidBecomeActive();
    finished_ = true;
    becameActive_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        applicationDidBecomeActive, [this](const std::string&, const Value&) { appDidBecomeActive(); }));
}

void SetupWorker::appDidBecomeActive() {
    runCount += 1;
    if (services.sendStartApp)
        mainQueue().asyncAfter(2.0, [this] {
            if (services.sendStartApp) services.sendStartApp();
        });
    if (auto center = LocalNotificationCenter::current()) {
        center->setBadgeNumber(0);
        // The pass over the pending requests joins the schedulers' own (one pass, after the first frames).
        NotificationScheduler::startUpdatePass({});
    }
    UserDefaults::standard().set("lastVersionRun", Value(AppInfo::appVersion()));
    NotificationWorker::shared().setReady(true);
    note("appDidBecomeActive");
}

} // namespace orvella
