#include "events/NotificationWorker.h"

#include "events/AlertInfo.h"

namespace orvella {

NotificationWorker& NotificationWorker::shared() {
    static NotificationWorker instance;
    return instance;
}

void NotificationWorker::setReady(bool ready) {
    ready_ = ready;
    if (!ready) return;
    std::vector<NotificationRequest> waiting = std::move(queue_);
    queue_.clear();
    for (const NotificationRequest& request : waiting)
        openNotification(request);
}

void NotificationWorker::setup() {
    if (auto center = LocalNotificationCenter::current()) center->setDelegate(this);
}

void NotificationWorker::requestNotificationPermissions(
    std::function<void(bool granted, const std::string& error)> completion) {
    auto center = LocalNotificationCenter::current();
    if (!center) return;
    center->setDelegate(this);
    center->requestAuthorization(
        [completion = std::move(completion)](bool granted, const std::string& error) {
            if (completion) completion(granted, error);
        });
}

void NotificationWorker::didReceiveNotification(const NotificationRequest& request,
                                                std::function<void()> completion) {
    if (!ready_) {
        queue_.push_back(request);
        return;
    }
    openNotification(request);
    if (completion) completion();
}

void NotificationWorker::openNotification(const NotificationRequest& request) {
    AlertInfo info = AlertInfo::fromContent(request.content);
    if (reporter_) {
        reporter_(request.content.title, request.content.body, info.targetId.value_or(""),
                  info.topic.value_or(""));
    }
    auto object = info.targetId ? CelestialObject::findByUniqueId(info.targetId) : nullptr;
    if (object && selector_) selector_(object);
}

} // namespace orvella
