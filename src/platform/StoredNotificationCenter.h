#pragma once
// The local notification centre of the desktop: pending requests kept in "pendingNotifications.json" in
// the documents folder (so they survive a restart) and fired when due. Showing a notification and
// hearing that the user opened one belong to the desktop (the application posts them over D-Bus);
// this class only hands a due request to the presenter and an opened one to the delegate.

#include <cstdint>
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
    // Writes what is still unwritten.
    ~StoredNotificationCenter() override;

    // The most requests kept pending, as the schedulers' update pass keeps them: when more are added, the
    // ones due last are dropped (logged).
    static constexpr std::size_t kMaxPendingRequests = 64;
    // A store file larger than this is not read: it is moved aside as a backup and the centre starts
    // empty (the next update pass fills it again).
    static constexpr std::uintmax_t kMaxStoreBytes = std::uintmax_t(4) << 20;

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
    // The entries that can be read; `unread`, when given, counts those that cannot (-1 when the text is
    // not a store at all).
    static std::vector<Pending> decode(const std::string& text, int* unread = nullptr);

    // Writes the store now when changes wait for their write. Changes are written once per turn of the
    // queue (or at once by a centre not owned by a shared pointer), so an update pass that adds many
    // requests writes the file once.
    void flush();

private:
    void loadLocked();
    void saveLocked();
    void writeLocked();
    void keepEarliestLocked();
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
    bool dirty_ = false;
    bool writeQueued_ = false;
};

} // namespace orvella
