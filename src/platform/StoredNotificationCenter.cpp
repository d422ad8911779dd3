/*
 * Keeps pending notification requests in memory and in a JSON file in the documents folder, and
 * hands each to the presenter when it comes due. Every call that reads or changes the list takes
 * the mutex and first runs loadLocked, which reads the file only once per centre. Each change goes
 * through saveLocked, which marks the list dirty and queues one flush on the queue, so many
 * changes in one turn cost one atomic write. A due request moves from pending_ to presented_,
 * where notificationActivated finds it again for the delegate. Timed checks hold only a weak
 * pointer, so they never keep the centre alive, and the presenter and delegate are called after
 * the mutex is released.
 */
#include "platform/StoredNotificationCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
const char* const kFileName = kPendingNotificationsFile;
} // namespace

StoredNotificationCenter::StoredNotificationCenter(DispatchQueue& queue, Presenter presenter, Clock clock)
    : queue_(queue), presenter_(std::move(presenter)), clock_(std::move(clock)) {}

// The queued flush holds only a weak pointer, which can no longer be locked once destruction has
// begun, so unwritten changes are written here or not at all.
StoredNotificationCenter::~StoredNotificationCenter() {
    std::lock_guard guard(lock_);
    if (dirty_) writeLocked();
}

void StoredNotificationCenter::flush() {
    std::lock_guard guard(lock_);
    // Cleared before writing, so a change made after this flush queues a write of its own.
    writeQueued_ = false;
    if (dirty_) writeLocked();
}

// Always answers granted with an empty error, on the queue rather than in the caller.
void StoredNotificationCenter::requestAuthorization(
    std::function<void(bool, const std::string&)> completion) {
    // The desktop shows notifications without asking.
    queue_.async([completion = std::move(completion)] {
        if (completion) completion(true, "");
    });
}

void StoredNotificationCenter::getPendingRequests(
    std::function<void(std::vector<NotificationRequest>)> completion) {
    // The requests are copied under the mutex; the completion then runs on the queue without it.
    std::vector<NotificationRequest> requests;
    {
        std::lock_guard guard(lock_);
        loadLocked();
        for (const Pending& p : pending_)
            requests.push_back(p.request);
    }
    queue_.async(
        [completion = std::move(completion), requests = std::move(requests)] { completion(requests); });
}

void StoredNotificationCenter::add(const NotificationRequest& request) {
    // The negated test also turns away NaN, as well as zero and negative intervals.
    if (!(request.timeInterval > 0)) return;
    {
        std::lock_guard guard(lock_);
        loadLocked();
        // A request with the same identifier replaces the earlier one. Its fire date is the clock
        // plus the interval: now 1000 and interval 60 give 1060.
        std::erase_if(pending_, [&](const Pending& p) { return p.request.identifier == request.identifier; });
        Date fire{clock_().secondsSinceReferenceDate + request.timeInterval};
        pending_.push_back({request, fire});
        // Only one request can be over the limit here. After the stable sort, the one dropped is
        // the latest due, and among equal dates the newest added, which may be this very request.
        if (pending_.size() > kMaxPendingRequests) {
            ORV_LOG_WARNING("More than " + std::to_string(kMaxPendingRequests) +
                            " pending notifications: dropping the one due last");
            keepEarliestLocked();
        }
        saveLocked();
    }
    // Scheduled after the mutex is released, for the moment this request comes due.
    scheduleCheck(request.timeInterval);
}

void StoredNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    std::lock_guard guard(lock_);
    loadLocked();
    std::erase_if(pending_, [&](const Pending& p) {
        return std::find(identifiers.begin(), identifiers.end(), p.request.identifier) != identifiers.end();
    });
    saveLocked();
}

void StoredNotificationCenter::removeAllPendingRequests() {
    std::lock_guard guard(lock_);
    loadLocked();
    pending_.clear();
    saveLocked();
}

void StoredNotificationCenter::setDelegate(LocalNotificationDelegate* delegate) {
    std::lock_guard guard(lock_);
    delegate_ = delegate;
}

void StoredNotificationCenter::setBadgeNumber(int number) {
    std::lock_guard guard(lock_);
    badge_ = number;
}

int StoredNotificationCenter::badgeNumber() const {
    std::lock_guard guard(lock_);
    return badge_;
}

int StoredNotificationCenter::fireDueRequests() {
    std::vector<Pending> due;
    {
        std::lock_guard guard(lock_);
        loadLocked();
        Date now = clock_();
        std::vector<Pending> later;
        std::size_t dropped = 0;
        // Each entry lands in exactly one of three groups. With the 900 s limit, a request due at
        // 1000 is presented at 1900 but dropped at 1901.
        for (Pending& p : pending_) {
            if (p.fireDate > now) {
                later.push_back(std::move(p));
            } else if (now.secondsSinceReferenceDate - p.fireDate.secondsSinceReferenceDate > kOverdueLimit) {
                ++dropped;
            } else {
                due.push_back(std::move(p));
            }
        }
        pending_ = std::move(later);
        // Nothing due or dropped means pending_ holds what it held before, so nothing is saved.
        if (due.empty() && dropped == 0) return 0;
        if (dropped > 0)
            ORV_LOG_INFO("Dropped " + std::to_string(dropped) + " notification(s) that came due long ago");
        for (const auto& p : due)
            presented_[p.request.identifier] = p.request;
        saveLocked();
    }
    // Presented in fire-date order outside the mutex, so the presenter may call back into the
    // centre.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
    for (const auto& p : due) {
        if (presenter_) presenter_(p.request);
    }
    return static_cast<int>(due.size());
}

bool StoredNotificationCenter::notificationActivated(const std::string& identifier) {
    NotificationRequest request;
    LocalNotificationDelegate* delegate = nullptr;
    {
        std::lock_guard guard(lock_);
        auto it = presented_.find(identifier);
        // The entry is erased on activation, so a second activation of the same identifier returns
        // false.
        if (it == presented_.end()) return false;
        request = it->second;
        presented_.erase(it);
        delegate = delegate_;
    }
    // The delegate pointer was copied under the mutex but is called without it, with a completion
    // that does nothing.
    if (delegate) delegate->didReceiveNotification(request, [] {});
    return true;
}

void StoredNotificationCenter::forgetPresented(const std::string& identifier) {
    std::lock_guard guard(lock_);
    presented_.erase(identifier);
}

std::size_t StoredNotificationCenter::presentedCount() const {
    std::lock_guard guard(lock_);
    return presented_.size();
}

void StoredNotificationCenter::startDueChecks(double interval) {
    {
        std::lock_guard guard(lock_);
        // checking_ stays set even when the centre has no shared owner. The weak pointer then
        // never locks, so no check ever runs.
        if (checking_) return;
        checking_ = true;
    }
    std::weak_ptr<StoredNotificationCenter> weak = weak_from_this();
    queue_.async([weak, interval] {
        if (auto self = weak.lock()) self->periodicCheck(interval);
    });
}

void StoredNotificationCenter::periodicCheck(double interval) {
    fireDueRequests();
    std::weak_ptr<StoredNotificationCenter> weak = weak_from_this();
    // A non-positive interval falls back to kDueCheckInterval. Each check schedules the next, and
    // the chain ends once the centre is gone.
    queue_.asyncAfter(interval > 0 ? interval : kDueCheckInterval, [weak, interval] {
        if (auto self = weak.lock()) self->periodicCheck(interval);
    });
}

void StoredNotificationCenter::scheduleCheck(double seconds) {
    std::weak_ptr<StoredNotificationCenter> weak = weak_from_this();
    // Expired when the centre is not owned by a shared pointer: no check is scheduled, and the
    // owner must call fireDueRequests.
    if (weak.expired()) return;
    queue_.asyncAfter(seconds, [weak] {
        if (auto self = weak.lock()) self->fireDueRequests();
    });
}

std::string StoredNotificationCenter::encode(const std::vector<Pending>& pending) {
    ValueList list;
    for (const Pending& p : pending) {
        list.push_back(Value(ValueDict{{"identifier", Value(p.request.identifier)},
                                       {"title", Value(p.request.content.title)},
                                       {"body", Value(p.request.content.body)},
                                       {"sound", Value(p.request.content.defaultSound)},
                                       {"userInfo", Value(p.request.content.userInfo)},
                                       {"timeInterval", Value(p.request.timeInterval)},
                                       {"fireDate", Value(p.fireDate)}}));
    }
    // The list is written under "requests" through the defaults encoder, the form decode reads
    // back.
    return UserDefaults::encode(ValueDict{{"requests", Value(std::move(list))}});
}

std::vector<StoredNotificationCenter::Pending> StoredNotificationCenter::decode(const std::string& text,
                                                                                int* unread) {
    std::vector<Pending> pending;
    if (unread) *unread = 0;
    // Entry by entry, so one damaged request does not take the others with it.
    nlohmann::json root = parseJsonDocument(text);
    // decode looks for "requests" as an object whose "v" member is the array of entries. Anything
    // else counts as no store at all (unread -1).
    const nlohmann::json* entries = nullptr;
    if (!root.is_discarded() && root.is_object()) {
        auto requests = root.find("requests");
        if (requests != root.end() && requests->is_object()) {
            auto v = requests->find("v");
            if (v != requests->end() && v->is_array()) entries = &*v;
        }
    }
    if (!entries) {
        if (unread) *unread = -1;
        return pending;
    }
    for (const nlohmann::json& entry : *entries) {
        // Each entry is wrapped in a one-key document and decoded alone, so a damaged entry counts
        // as unread instead of failing the whole file.
        std::optional<ValueDict> one = UserDefaults::decode(nlohmann::json{{"entry", entry}}.dump());
        const ValueDict* d = nullptr;
        if (one) {
            auto it = one->find("entry");
            if (it != one->end()) d = it->second.dict();
        }
        // Called only after d is known to be non-null, through the short-circuit in the test
        // below.
        auto text = [&](const char* key) {
            auto f = d->find(key);
            return f != d->end() ? f->second.asString().value_or("") : std::string();
        };
        auto fire = d ? d->find("fireDate") : ValueDict::const_iterator();
        // An entry needs a non-empty identifier and a readable date under "fireDate"; every other
        // field falls back to a default.
        if (!d || text("identifier").empty() || fire == d->end() || !fire->second.asDate()) {
            if (unread) ++*unread;
            continue;
        }
        Pending p;
        p.request.identifier = text("identifier");
        p.request.content.title = text("title");
        p.request.content.body = text("body");
        if (auto s = d->find("sound"); s != d->end())
            p.request.content.defaultSound = s->second.asBool().value_or(false);
        if (auto u = d->find("userInfo"); u != d->end() && u->second.dict())
            p.request.content.userInfo = *u->second.dict();
        if (auto t = d->find("timeInterval"); t != d->end())
            p.request.timeInterval = t->second.asNumber().value_or(0);
        p.fireDate = *fire->second.asDate();
        pending.push_back(std::move(p));
    }
    return pending;
}

void StoredNotificationCenter::loadLocked() {
    if (loaded_) return;
    // Set before reading, so a missing, oversized or unreadable file is never retried and the
    // centre runs with an empty list.
    loaded_ = true;
    const std::filesystem::path path = pathForDocumentsFile(kFileName);
    auto size = regularFileSize(path);
    if (!size) return;
    // What is not read whole is moved aside before anything is written over it.
    auto keepAside = [&](const std::string& why) {
        if (auto backup = moveAsideAsBackup(path))
            ORV_LOG_WARNING(std::string(kFileName) + " " + why + "; the file was kept as " +
                            backup->string());
        else
            ORV_LOG_ERROR(std::string(kFileName) + " " + why + "; it could not be kept aside");
    };
    if (*size > kMaxStoreBytes) {
        keepAside("is larger than " + std::to_string(kMaxStoreBytes >> 20) + " MiB and was not read");
        return;
    }
    auto text = readFile(path);
    if (!text) {
        keepAside("cannot be read");
        return;
    }
    int unread = 0;
    pending_ = decode(*text, &unread);
    const std::size_t read = pending_.size();
    // More than the limit read: only the 64 due first are kept.
    if (read > kMaxPendingRequests) keepEarliestLocked();
    // A file read whole and within the limit stays as it is, with nothing moved or written.
    if (unread == 0 && read <= kMaxPendingRequests) return;
    // For example, 3 unreadable entries and 70 read give "3 of its requests could not be read,
    // held 70 requests of which the 64 due first were kept".
    std::string why = unread < 0   ? std::string("is damaged and was not read")
                      : unread > 0 ? std::to_string(unread) + " of its requests could not be read"
                                   : std::string();
    if (read > kMaxPendingRequests)
        why += (why.empty() ? "" : ", ") + std::string("held ") + std::to_string(read) +
               " requests of which the " + std::to_string(kMaxPendingRequests) + " due first were kept";
    keepAside(why);
    // The requests that were read stay stored.
    if (!pending_.empty()) saveLocked();
}

void StoredNotificationCenter::keepEarliestLocked() {
    // The stable sort keeps requests with equal fire dates in their stored order.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.fireDate < b.fireDate; });
    if (pending_.size() > kMaxPendingRequests) pending_.resize(kMaxPendingRequests);
}

void StoredNotificationCenter::saveLocked() {
    dirty_ = true;
    // One flush is already queued; it will write this change too.
    if (writeQueued_) return;
    std::weak_ptr<StoredNotificationCenter> weak = weak_from_this();
    // No shared owner: nothing can be queued safely, so the file is written at once.
    if (weak.expired()) {
        writeLocked();
        return;
    }
    writeQueued_ = true;
    queue_.async([weak] {
        if (auto self = weak.lock()) self->flush();
    });
}

void StoredNotificationCenter::writeLocked() {
    // Cleared even when the write fails: the failure is logged, and the file is written again only
    // after the next change.
    dirty_ = false;
    if (!writeFileAtomically(pathForDocumentsFile(kFileName), encode(pending_), FileAccess::privateToUser)) {
        ORV_LOG_ERROR(std::string("Could not write ") + kFileName);
    }
}

} // namespace orvella
