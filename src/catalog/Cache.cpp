#include "catalog/Cache.h"

#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"

namespace orvella {

Cache::Cache(std::string name, std::size_t capacity)
    : name_(std::move(name)), capacity_(capacity ? capacity : 1),
      memoryWarning_(NotificationCenter::shared().addObserver(
          applicationDidReceiveMemoryWarning,
          [this](const std::string&, const Value&) { freeSomeMemory(); })) {}

Cache& Cache::shared() {
    static Cache cache("Shared");
    return cache;
}

std::size_t Cache::count() const {
    std::lock_guard guard(mutex_);
    return dataDict_.size();
}

std::optional<std::any> Cache::objectForKey(const CacheKey& key) {
    std::lock_guard guard(mutex_);
    auto it = dataDict_.find(key);
    if (it == dataDict_.end()) return std::nullopt;
    linkedList_.moveNodeToEnd(it->second);
    return it->second->item.object;
}

std::any Cache::objectForKey(const std::optional<CacheKey>& key, const std::function<std::any()>& creator) {
    if (!key) return {};
    if (auto found = objectForKey(*key)) return *found;
    std::any made = creator ? creator() : std::any();
    addObject(made, *key);
    return made;
}

void Cache::addObject(std::any object, const CacheKey& key) {
    std::lock_guard guard(mutex_);
    auto node = Node::make(CacheItem{key, std::move(object)});
    auto it = dataDict_.find(key);
    if (it != dataDict_.end()) {
        // The old value goes: a key has one node, so replaced values do not pile up in the list.
        linkedList_.removeNode(it->second);
        it->second = node;
    } else {
        dataDict_.emplace(key, node);
    }
    linkedList_.pushNodeEnd(node);
    evictOverCapacity();
}

void Cache::evictOverCapacity() {
    std::size_t count = std::size_t(linkedList_.count());
    if (count <= capacity_) return;
    for (const CacheItem& item : linkedList_.popNodesStart(int(count - capacity_)))
        dataDict_.erase(item.key);
}

void Cache::freeSomeMemory() {
    std::lock_guard guard(mutex_);
    int n = linkedList_.count() / 5;
    for (const CacheItem& item : linkedList_.popNodesStart(n))
        dataDict_.erase(item.key);
    ORV_LOG_INFO(name_ + ": Recieved memory warning, released " + std::to_string(n) + " objects");
}

void Cache::releaseObjectsForKeyPrefix(const std::string& prefix) {
    std::lock_guard guard(mutex_);
    for (auto it = dataDict_.begin(); it != dataDict_.end();) {
        const std::string* text = std::get_if<std::string>(&it->first);
        if (text && text->compare(0, prefix.size(), prefix) == 0 && text->size() >= prefix.size()) {
            linkedList_.removeNode(it->second);
            it = dataDict_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace orvella
