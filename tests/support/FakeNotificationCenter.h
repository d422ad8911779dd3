#pragma once
// A local notification centre in memory: pending requests by identifier (a new one replaces an old one
// of the same identifier), answered at once on the caller's thread.

#include <algorithm>

#include "platform/LocalNotificationCenter.h"

namespace orvella::test {

class FakeNotificationCenter : public LocalNotificationCenter {
public:
    void requestAuthorization(std::function<void(bool, const std::string&)> completion) override {
        ++authorizationRequests;
        completion(granted, "");
    }
    void getPendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) override {
        completion(pending);
    }
    void add(const NotificationRequest& request) override {
        std::erase_if(pending,
                      [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        pending.push_back(request);
    }
    void removePendingRequests(const std::vector<std::string>& identifiers) override {
        std::erase_if(pending, [&](const NotificationRequest& r) {
            return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
        });
    }
    void removeAllPendingRequests() override { pending.clear(); }
    void setDelegate(LocalNotificationDelegate* d) override { delegate = d; }
    void setBadgeNumber(int number) override { badge = number; }

    std::vector<NotificationRequest> pending;
    LocalNotificationDelegate* delegate = nullptr;
    int badge = -1;
    bool granted = true;
    int authorizationRequests = 0;
};

} // namespace orvella::test
