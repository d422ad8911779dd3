#pragma once
// Start-up: loads every catalogue and service in five fixed steps on the serial "setup" queue, reporting
// progress 0.2 ... 1.0 to its delegate on the main queue, then runs the became-active routine (and again
// on every later activation). Work that touches widgets, styles, translations or timers (the
// downloaders' refresh timers among them) hops to the main queue and the set-up queue waits for it.

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace orvella {

class SatelliteDownloader;
class CometDownloader;
class MoonDownloader;
class AsteroidDownloader;
class ExoplanetDownloader;

class SetupWorkerDelegate {
public:
    virtual ~SetupWorkerDelegate() = default;
    // Progress from 0 to 1, on the main queue.
    virtual void updateTo(float progress) = 0;
};

class SetupWorker {
public:
    static SetupWorker& shared();

    std::shared_ptr<SetupWorkerDelegate> delegate;
    // The five feeds, kept (with their refresh timers) for the whole run once step 4 made them.
    SatelliteDownloader* satelliteDownloader = nullptr;
    CometDownloader* cometDownloader = nullptr;
    MoonDownloader* moonDownloader = nullptr;
    AsteroidDownloader* asteroidDownloader = nullptr;
    ExoplanetDownloader* exoplanetDownloader = nullptr;

    // What the application adds around the libraries' own set-up; each is optional.
    struct Services {
        // Makes and installs the one sky view (main queue, before the steps).
        std::function<void()> makeSkyView;
        // Fetches the remote debug switch (step 1, and again on each activation).
        std::function<void()> loadDebugMode;
        // Activates the watch link and makes it send on each activation (step 4).
        std::function<void()> startWatchLink;
        // Sends the start-up usage message (2 s after each became-active routine).
        std::function<void()> sendStartApp;
        // Starts reading what the sky's first view needs (step 4, once the observer's place is known;
        // main queue, without waiting).
        std::function<void()> readAheadFirstView;
    };
    Services services;

    // Called once per named call of the steps, in order (tests and the start-up log).
    std::function<void(const std::string& call)> trace;

    // Main queue: makes the sky view and starts the steps on the "setup" queue.
    void setup();
    // The five steps in order, each followed by its progress report on the main queue, then finish().
    void runSteps();
    void stepSettings();
    void stepCatalogues();
    void stepSolarSystem();
    void stepServices();
    void stepNotifications();
    // Main queue: the five feeds, the comet feed being the shared one.
    void makeDownloaders();
    // Main queue: the became-active routine once, then the same on every activation.
    void finish();
    void appDidBecomeActive();

    bool finished() const { return finished_; }
    // True once setup() has started the steps.
    bool started() const { return queue_ != nullptr; }
    // True once the steps are over: all run (finished()), or the rest given up because the run ends.
    bool over() const { return finished_ || givenUp_; }

    // Seconds by which update passes asked for together wait, so they run as one.
    static constexpr double kUpdatePassDelay = 2.0;

    // Progress reported after step i (0-based) of five, in 32-bit float.
    static float progressAfterStep(int step) { return float(step + 1) / 5.0f; }

private:
    SetupWorker() = default;
    void note(const std::string& call);
    // Runs the task on the main queue and waits for it (at once when already there).
    void onMainAndWait(const std::function<void()>& task);

    std::unique_ptr<SerialQueue> queue_;
    // The moving-object files, decoded beside the first steps for the loads of steps 3 and 4.
    std::vector<std::future<void>> filesDecoded_;
    // The feed files the downloaders of step 4 read when they are made.
    std::vector<std::filesystem::path> feedFiles_;
    ObserverToken becameActive_;
    ObserverToken debugModeActive_;
    ObserverToken constellationResign_;
    bool finished_ = false;
    // Set (on the main queue) when the application announces its end during the steps: the decoding of
    // the stored feed copies gives up at its next interruption point and the steps not begun are skipped.
    std::atomic<bool> runEnding_{false};
    ObserverToken runEnds_;
    // Main queue: the steps were cut short by the end of the run; finish() never runs.
    bool givenUp_ = false;
    bool runEnding() const { return runEnding_.load(); }
    // Runs `work` under an interruption scope that answers true once the run ends; false when it gave up.
    bool untilTheRunEnds(const std::function<void()>& work) const;
    // Set-up queue: ends the steps early because the run ends (the decodings still running are waited
    // for, what they prepared is dropped) and tells the main queue the steps are over.
    void giveUp(const char* before);
};

} // namespace orvella
