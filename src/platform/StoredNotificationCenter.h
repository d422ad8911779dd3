#pragma once
// The local notification centre of the desktop: pending requests kept in "pendingNotifications.json" in
// the documents folder (so they survive a restart) and fired when due. Showing a notification and
// hearing that the user opened one belong to the desktop (the application posts them over D-Bus);
// this class only hands a due request to the presenter and an opened one to the delegate.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Time.h"
#include "platform/DispatchQueue.h"
#include "platform/LocalNotificationCenter.h"

namespace orvella {

class StoredNotificationCenter : public LocalNotificationCenter,
                                 public std::enable_shared_from_this<StoredNotificationCenter> {
public:
    // Shows a due request on the desktop.
    using Presenter = std::function<void(const NotificationRequest& request)>;
    using Clock = std::function<Date()>;

    // Answers run on `queue`; a centre owned by a shared pointer also checks there for due requests when
    // each comes due (otherwise the owner calls fireDueRequests). `clock` gives the current date.
    StoredNotificationCenter(DispatchQueue& queue, Presenter presenter, Clock clock = &orvella::now);

    void
    requestAuthorization(std::function<void(bool granted, const std::string& error)> completion) override;
    void getPendingRequests(std::function<void(std::vector<NotificationRequest>)> completion) override;
    void add(const NotificationRequest& request) override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    void removeAllPendingRequests() override;
    void setDelegate(LocalNotificationDelegate* delegate) override;
    void setBadgeNumber(int number) override;
    int badgeNumber() const;

    // Presents (and drops from the pending list) every request due at the clock's date; returns how many
    // were presented. A request more than kOverdueLimit seconds past its time (the computer was off or
    // asleep) is dropped without being shown: its moment has gone.
    int fireDueRequests();
    static constexpr double kOverdueLimit = 15 * 60;

    // Checks for due requests at once (so requests reloaded from disk fire too) and then every
    // `interval` seconds on the queue, as long as the centre lives. Needs a centre owned by a shared
    // pointer; a second call does nothing.
    void startDueChecks(double interval = kDueCheckInterval);
    static constexpr double kDueCheckInterval = 30;
    // The user opened a presented notification: its request goes to the delegate. False when unknown.
    bool notificationActivated(const std::string& identifier);
    // The desktop closed a presented notification: it can no longer be opened.
    void forgetPresented(const std::string& identifier);
    std::size_t presentedCount() const;

    // The stored form of pending requests: each with its fire date.
    struct Pending {
        NotificationRequest request;
        Date fireDate;
    };
    static std::string encode(const std::vector<Pending>& pending);
    static std::vector<Pending> decode(const std::string& text);

private:
    void loadLocked();
    void saveLocked();
    void scheduleCheck(double seconds);
    void periodicCheck(double interval);

    DispatchQueue& queue_;
    Presenter presenter_;
    Clock clock_;
    mutable std::mutex lock_;
    bool loaded_ = false;
    std::vector<Pending> pending_;
    std::map<std::string, NotificationRequest> presented_;
    LocalNotificationDelegate* delegate_ = nullptr;
    int badge_ = 0;
    bool checking_ = false;
};

} // namespace orvella
