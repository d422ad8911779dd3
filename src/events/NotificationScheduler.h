#pragma once
// The common base of the sky-event schedulers. A scheduler predicts one kind of event over a rolling
// window and returns the events as alerts; the base carries its on/off switch (persisted in the defaults
// store under enabledKey), the identity the update pass and the settings read, and the start-up.
//
// An "update pass" brings the pending local notifications in step with the schedulers. Schedulers only
// ask for one (with the topics that must be recalculated whatever their interval); the notification
// layer installs who answers with setUpdatePassStarter.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "events/AlertBase.h"
#include "platform/NotificationCenter.h"

namespace orvella {

using AlertPtr = std::shared_ptr<AlertBase>;
using AlertList = std::vector<AlertPtr>;

class NotificationScheduler {
public:
    NotificationScheduler() = default;
    virtual ~NotificationScheduler();
    NotificationScheduler(const NotificationScheduler&) = delete;
    NotificationScheduler& operator=(const NotificationScheduler&) = delete;

    // False until startup reads the stored switch.
    bool isEnabled() const;
    // Stores the value (also under enabledKey) and asks for an update pass, even when it is unchanged.
    void setIsEnabled(bool enabled);

    virtual std::string title() const { return "Default Title"; }
    virtual std::string thumbnail() const { return {}; }
    // Days that must pass before the pending notifications are computed anew.
    virtual double recalculationInterval() const { return 7.0; }
    // Days ahead that one calculation covers; every scheduler's calculation reads its span from here.
    virtual double calculationTimespan() const { return 14.0; }
    // Reads the switch (enabledByDefault when nothing is stored), stores it back and asks for an update
    // pass; then observes the broadcasts named by observedBroadcasts with dataChanged.
    virtual void startup();
    virtual std::string topic() const { return "defaultTopic"; }
    // The events of the coming window.
    virtual AlertList calculateNotifications() { return {}; }
    // The defaults key of the switch: the class name followed by ".enabled".
    virtual std::string enabledKey() const { return className() + ".enabled"; }
    virtual bool enabledByDefault() const { return true; }
    // The name under which the switch has always been stored.
    virtual std::string className() const { return "NotificationScheduler"; }
    // Broadcasts after which this scheduler's notifications are recalculated at once.
    virtual std::vector<std::string> observedBroadcasts() const { return {}; }

    // Asks for an update pass that recalculates this scheduler's topic at once.
    void dataChanged();

    using UpdatePassStarter = std::function<void(const std::vector<std::string>& forcedTopics)>;
    static void setUpdatePassStarter(UpdatePassStarter starter);
    static void startUpdatePass(const std::vector<std::string>& forcedTopics);

private:
    mutable std::mutex lock_;
    bool isEnabled_ = false;
    std::vector<ObserverToken> observers_;
};

} // namespace orvella
