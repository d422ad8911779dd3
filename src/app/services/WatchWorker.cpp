#include "app/services/WatchWorker.h"

#include <cmath>

#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "sky/Star.h"

namespace orvella {

WatchWorker& WatchWorker::shared() {
    static WatchWorker instance;
    return instance;
}

WatchWorker::WatchWorker(WatchSession* session) : session_(session) {}

WatchSession& WatchWorker::session() {
    return session_ ? *session_ : WatchSession::shared();
}

void WatchWorker::setup() {
    session().setActivationHandler([this](WatchSession::ActivationState state) {
        ORV_LOG_INFO("session active with state: " + std::to_string(static_cast<int>(state)));
        runOnMain([this] { sendData(); });
    });
    session().activate();
    activeObserver_ = ObserverToken(NotificationCenter::shared().addObserver(
        applicationDidBecomeActive, [this](const std::string&, const Value&) { sendData(); }));
}

bool WatchWorker::sendData() {
    return sendDataAt(now());
}

std::map<std::string, Date> WatchWorker::sunTimes(CelestialObject& sun, const Location& location, Date now) {
    const double start = julianDate(startOfDay(now));
    const double end = julianDate(startOfNextDay(now));
    std::map<std::string, Date> context;
    auto put = [&](const char* key, double t) {
        if (t != kNoDate && std::isfinite(t)) context[key] = dateFromJulianDate(t);
    };
    // The almanac's sunrise and sunset (the Sun's centre at -50'), so the watch shows the same minutes.
    put("sunrise", sun.almanacRiseTimeAtLocation(location, start, end));
    put("suntransit", sun.transitTimeAtLocation(location, start, end));
    put("sunset", sun.almanacSetTimeAtLocation(location, start, end));
    return context;
}

bool WatchWorker::sendDataAt(Date now) {
    WatchSession& link = session();
    if (!link.isPaired()) {
        ORV_LOG_INFO("not paired");
        return false;
    }
    if (!link.isWatchAppInstalled()) {
        ORV_LOG_WARNING("watch app not installed");
        return false;
    }
    if (link.activationState() != WatchSession::ActivationState::activated) {
        ORV_LOG_WARNING("not activated yet");
        return false;
    }
    if (!link.isReachable()) {
        ORV_LOG_WARNING("not reachable");
        return false;
    }
    auto location = Location::current();
    if (!location || !location->isValid()) {
        ORV_LOG_WARNING("location not valid");
        return false;
    }
    auto sun = Star::getSun();
    if (!sun) return false;
    auto context = sunTimes(*sun, *location, now);
    // The times give the place away, so the log names only the keys.
    std::string keys;
    for (const auto& [key, date] : context)
        keys += (keys.empty() ? "" : ", ") + key;
    ORV_LOG_INFO("sent data: " + keys);
    if (auto error = link.updateApplicationContext(context)) {
        ORV_LOG_ERROR(*error);
        return false;
    }
    return true;
}

} // namespace orvella
