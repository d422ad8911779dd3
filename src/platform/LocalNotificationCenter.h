#pragma once
// The desktop's local notification service as the sky-event notifications use it: pending requests that
// fire after a number of seconds, their removal, and the delegate that hears of a tapped notification.
// The service answers its queries on a queue of its own; callers move the answer to the main queue.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

struct NotificationContent {
    std::string title;
    std::string body;
    bool defaultSound = false;
    ValueDict userInfo;
};

struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    double timeInterval = 0; // seconds from the moment the request is added; positive
    bool repeats = false;
};

class LocalNotificationDelegate {
public:
    virtual ~LocalNotificationDelegate() = default;
    // The user opened a delivered notification.
    virtual void didReceiveNotification(const NotificationRequest& request,
                                        std::function<void()> completion) = 0;
};

class LocalNotificationCenter {
public:
    virtual ~LocalNotificationCenter() = default;

    // Authorisation with the options badge, sound and alert; the answer arrives on the service's queue.
    virtual void
    requestAuthorization(std::function<void(bool granted, const std::string& error)> completion) = 0;
    // The pending requests; the answer arrives on the service's queue.
    virtual void getPendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) = 0;
    // A request whose identifier is already pending replaces it.
    virtual void add(const NotificationRequest& request) = 0;
    virtual void removePendingRequests(const std::vector<std::string>& identifiers) = 0;
    virtual void removeAllPendingRequests() = 0;
    virtual void setDelegate(LocalNotificationDelegate* delegate) = 0;
    virtual void setBadgeNumber(int number) = 0;

    // The centre in use; nothing until the application (or a test) installs one.
    static std::shared_ptr<LocalNotificationCenter> current();
    static void setCurrent(std::shared_ptr<LocalNotificationCenter> center);
};

} // namespace orvella
