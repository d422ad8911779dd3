#include "events/NotificationUpdate.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <set>

#include "events/AlertInfo.h"
#include "events/NotificationSchedulers.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/DefaultsAccess.h"
#include "platform/DispatchQueue.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
constexpr std::size_t kMaximumRequests = 64;
// The platform's distant past: 0001-01-01 00:00 UTC.
constexpr double kDistantPastSeconds = -63114076800.0;

double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

std::string shortestNumberText(double x) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, x);
    if (error != std::errc()) return "?";
    std::string s(text, end);
    if (std::isfinite(x) && s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

bool isNewNotificationBuild() {
    auto stored = UserDefaults::standard().stringValue(kNotificationBuildKey);
    return !stored || *stored != AppInfo::appBuild();
}

std::map<std::string, Date> lastCalculationDates(const std::vector<NotificationRequest>& pending) {
    std::map<std::string, Date> dates;
    for (const NotificationRequest& request : pending) {
        AlertInfo info = AlertInfo::fromContent(request.content);
        if (info.topic && info.creationDate) dates[*info.topic] = *info.creationDate;
    }
    return dates;
}

std::vector<std::string> pendingAlertIds(const std::vector<NotificationRequest>& pending,
                                         const std::string& topic) {
    std::vector<std::string> ids;
    for (const NotificationRequest& request : pending) {
        AlertInfo info = AlertInfo::fromContent(request.content);
        if (info.topic == topic && info.Id) ids.push_back(*info.Id);
    }
    return ids;
}

std::optional<NotificationRequest> makeNotificationRequest(const AlertBase& alert, Date now) {
    NotificationRequest request;
    request.content.title = alert.emoji() + " " + alert.title();
    request.content.body = alert.body();
    request.content.defaultSound = true;
    std::string identifier = alert.topic + "-" + dateDescription(alert.startDate());
    AlertInfo info;
    info.name = alert.name();
    info.targetId = alert.targetId();
    info.Id = identifier;
    info.topic = alert.topic;
    info.creationDate = now;
    info.triggerDate = alert.alertDate();
    info.thumbnail = alert.iconName;
    info.dateOnly = alert.dateOnly();
    storeAlertInfo(info, request.content);
    double interval = alert.alertDate().secondsSinceReferenceDate - now.secondsSinceReferenceDate;
    if (!(interval > 0)) return std::nullopt;
    request.identifier = identifier;
    request.timeInterval = interval;
    request.repeats = false;
    return request;
}

std::optional<NotificationRequest> makeNotificationRequest(const AlertBase& alert) {
    return makeNotificationRequest(alert, orvella::now());
}

void addNotificationRequests(const std::vector<AlertPtr>& alerts, LocalNotificationCenter& center, Date now) {
    for (const AlertPtr& alert : alerts) {
        if (auto request = makeNotificationRequest(*alert, now)) center.add(*request);
    }
}

void updateNotifications(const std::vector<NotificationScheduler*>& schedulers,
                         const std::vector<NotificationRequest>& pending,
                         const std::vector<std::string>& forcedTopics, LocalNotificationCenter& center,
                         Date now) {
    ORV_LOG_INFO("UPDATE NOTIFICATIONS");
    auto& defaults = UserDefaults::standard();
    if (!boolForKey(kNotificationsEnabledKey, true)) {
        ORV_LOG_INFO("Notifications disabled");
        center.removeAllPendingRequests();
        return;
    }
    bool newBuild = isNewNotificationBuild();
    if (newBuild) ORV_LOG_INFO("New build, removing all pending notifications");
    std::map<std::string, Date> lastDates = lastCalculationDates(pending);
    const std::string rule(82, '=');
    ORV_LOG_INFO("topic  isEnabled  timeSinceCalculation  recalculationInterval  calculationDuration");
    ORV_LOG_INFO(rule);

    std::vector<std::string> removals;
    std::vector<AlertPtr> alerts;
    for (NotificationScheduler* scheduler : schedulers) {
        double started = secondsNow();
        std::string topic = scheduler->topic();
        std::vector<std::string> ids = pendingAlertIds(pending, topic);
        if (!scheduler->isEnabled()) {
            removals.insert(removals.end(), ids.begin(), ids.end());
            ORV_LOG_INFO(topic + "  false");
            continue;
        }
        auto last = lastDates.find(topic);
        double lastSeconds =
            last != lastDates.end() ? last->second.secondsSinceReferenceDate : kDistantPastSeconds;
        double daysSince = (now.secondsSinceReferenceDate - lastSeconds) * 1.1574074074074073e-05;
        double interval = scheduler->recalculationInterval();
        bool forced = std::find(forcedTopics.begin(), forcedTopics.end(), topic) != forcedTopics.end();
        // A value that does not compare (NaN) recalculates too.
        bool stale = !(daysSince < interval);
        if (!(newBuild || forced || stale)) continue;
        removals.insert(removals.end(), ids.begin(), ids.end());
        AlertList fresh = scheduler->calculateNotifications();
        alerts.insert(alerts.end(), fresh.begin(), fresh.end());
        ORV_LOG_INFO(topic + "  true  " + shortestNumberText(daysSince) + "  " +
                     shortestNumberText(interval) + "  " + shortestNumberText(secondsNow() - started));
    }
    ORV_LOG_INFO(rule);
    center.removePendingRequests(removals);
    std::stable_sort(alerts.begin(), alerts.end(), [](const AlertPtr& a, const AlertPtr& b) {
        return a->startDate().secondsSinceReferenceDate < b->startDate().secondsSinceReferenceDate;
    });
    if (alerts.size() > kMaximumRequests) alerts.resize(kMaximumRequests);
    addNotificationRequests(alerts, center, now);
    defaults.set(kNotificationBuildKey, Value(AppInfo::appBuild()));
}

void updateNotifications(const std::vector<NotificationRequest>& pending,
                         const std::vector<std::string>& forcedTopics) {
    auto center = LocalNotificationCenter::current();
    if (!center) return;
    updateNotifications(notificationSchedulers(), pending, forcedTopics, *center, orvella::now());
}

void updateNotificationsOnMainQueue(std::vector<NotificationRequest> pending,
                                    std::vector<std::string> forcedTopics) {
    mainQueue().async([pending = std::move(pending), forcedTopics = std::move(forcedTopics)] {
        updateNotifications(pending, forcedTopics);
    });
}

void reschedulePendingRequests(LocalNotificationCenter& center,
                               const std::vector<NotificationRequest>& pending, double seconds) {
    center.removeAllPendingRequests();
    for (NotificationRequest request : pending) {
        request.timeInterval = seconds;
        request.repeats = false;
        center.add(request);
    }
}

void reschedulePendingRequestsOnMainQueue(std::shared_ptr<LocalNotificationCenter> center,
                                          std::vector<NotificationRequest> pending, double seconds) {
    mainQueue().async([center = std::move(center), pending = std::move(pending), seconds] {
        if (center) reschedulePendingRequests(*center, pending, seconds);
    });
}

void installNotificationUpdatePass() {
    NotificationScheduler::setUpdatePassStarter([](const std::vector<std::string>& forcedTopics) {
        auto center = LocalNotificationCenter::current();
        if (!center) return;
        center->getPendingRequests([forcedTopics](std::vector<NotificationRequest> pending) {
            updateNotificationsOnMainQueue(std::move(pending), forcedTopics);
        });
    });
}

} // namespace orvella
