#pragma once
// The update pass: keeps the pending local notifications in step with the schedulers. Scheduler by
// scheduler it decides whether the pending notifications are still fresh, removes those that are stale
// or switched off, asks the stale schedulers for new alerts, keeps the 64 earliest and turns each into
// a request. Runs on the main thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "events/AlertBase.h"
#include "events/NotificationScheduler.h"
#include "platform/LocalNotificationCenter.h"

namespace orvella {

// Defaults keys: the master switch (absent means on) and the build of the last completed pass.
inline constexpr const char* kNotificationsEnabledKey = "notificationsEnabled";
inline constexpr const char* kNotificationBuildKey = "notificationBuild";

// Queues updateNotifications on the main queue.
void updateNotificationsOnMainQueue(std::vector<NotificationRequest> pending,
                                    std::vector<std::string> forcedTopics);
// The pass over the registry.
void updateNotifications(const std::vector<NotificationRequest>& pending,
                         const std::vector<std::string>& forcedTopics);
// The pass over the given schedulers, at the given moment, with the given centre.
void updateNotifications(const std::vector<NotificationScheduler*>& schedulers,
                         const std::vector<NotificationRequest>& pending,
                         const std::vector<std::string>& forcedTopics, LocalNotificationCenter& center,
                         Date now);

// The stored build differs from this one (or none is stored).
bool isNewNotificationBuild();
// Topic -> creation date of the pending requests that carry both; the later request in the list wins.
std::map<std::string, Date> lastCalculationDates(const std::vector<NotificationRequest>& pending);
// The payload identifiers of the pending requests of a topic, in list order.
std::vector<std::string> pendingAlertIds(const std::vector<NotificationRequest>& pending,
                                         const std::string& topic);

// The request of an alert, or nothing when it fires at or before now.
std::optional<NotificationRequest> makeNotificationRequest(const AlertBase& alert, Date now);
std::optional<NotificationRequest> makeNotificationRequest(const AlertBase& alert);
void addNotificationRequests(const std::vector<AlertPtr>& alerts, LocalNotificationCenter& center, Date now);

// Removes every pending request and adds them all again to fire together after `seconds`.
void reschedulePendingRequestsOnMainQueue(std::shared_ptr<LocalNotificationCenter> center,
                                          std::vector<NotificationRequest> pending, double seconds);
void reschedulePendingRequests(LocalNotificationCenter& center,
                               const std::vector<NotificationRequest>& pending, double seconds);

// Makes the schedulers' requests for an update pass fetch the pending requests of the current centre
// and run the pass on the main queue.
void installNotificationUpdatePass();

// The shortest decimal text that reads back as the same number, with ".0" on whole numbers.
std::string shortestNumberText(double x);

} // namespace orvella
