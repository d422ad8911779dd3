#pragma once
// Hears of tapped notifications and makes the sky select and look at the alert's target. Taps that
// arrive before the application is ready wait, in order, until it is.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/LocalNotificationCenter.h"
#include "sky/CelestialObject.h"

namespace orvella {

class NotificationWorker : public LocalNotificationDelegate {
public:
    static NotificationWorker& shared();

    // Set-up has ended: the queued taps are opened in arrival order. Nothing ever sets it back.
    bool ready() const { return ready_; }
    void setReady(bool ready);
    const std::vector<NotificationRequest>& queue() const { return queue_; }

    // Makes the worker the current centre's delegate.
    void setup();
    // Asks the current centre for permission (badge, sound and alert) with the worker as its delegate.
    void
    requestNotificationPermissions(std::function<void(bool granted, const std::string& error)> completion);

    // A tap: opened at once when ready (then the completion runs), else queued.
    void didReceiveNotification(const NotificationRequest& request,
                                std::function<void()> completion) override;

    // What the application does with an opened notification: report it (title, body, target id, topic;
    // absent ones empty) and select the object found for the target. Both are optional.
    using OpenedReporter = std::function<void(const std::string& title, const std::string& body,
                                              const std::string& targetId, const std::string& topic)>;
    using TargetSelector = std::function<void(std::shared_ptr<CelestialObject>)>;
    void setOpenedReporter(OpenedReporter reporter) { reporter_ = std::move(reporter); }
    void setTargetSelector(TargetSelector selector) { selector_ = std::move(selector); }

    void openNotification(const NotificationRequest& request);

private:
    bool ready_ = false;
    std::vector<NotificationRequest> queue_;
    OpenedReporter reporter_;
    TargetSelector selector_;
};

} // namespace orvella
