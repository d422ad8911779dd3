#pragma once
// A named, thread-safe in-memory cache of objects that are expensive to make (star label texts, textures,
// pipeline states), least recently used first. It holds at most `capacity` entries: adding beyond that
// evicts the least recently used ones, and freeSomeMemory() drops the oldest fifth when memory is short
// (each cache runs it at the application's memory warning broadcast).
// A creator that makes nothing is remembered as "none", so it is not called again for that key.

#include <any>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "foundation/LinkedList.h"
#include "platform/NotificationCenter.h"

namespace orvella {

using CacheKey = std::variant<std::string, std::int64_t>;

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const {
        return std::visit([](const auto& k) { return std::hash<std::decay_t<decltype(k)>>()(k); }, key) ^
               key.index();
    }
};

struct CacheItem {
    CacheKey key;
    std::any object; // empty: the creator made nothing
};

class Cache {
public:
    static constexpr std::size_t kDefaultCapacity = 20000;

    // A cache that frees some memory at each applicationDidReceiveMemoryWarning broadcast.
    explicit Cache(std::string name, std::size_t capacity = kDefaultCapacity);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // The application's shared cache, "Shared" (star labels).
    static Cache& shared();

    // The cached value (now the most recently used), or nothing. A remembered "none" is returned as an
    // empty value.
    std::optional<std::any> objectForKey(const CacheKey& key);
    // The cached value, or the creator's value stored for next time; an empty value when there is no key,
    // or the creator made nothing (now or before). The creator runs outside the lock.
    std::any objectForKey(const std::optional<CacheKey>& key, const std::function<std::any()>& creator);
    // Stores a value; a value already stored under the key is replaced.
    void addObject(std::any object, const CacheKey& key);

    // Typed reading: nothing when absent, "none" or of another type.
    template <typename T> std::optional<T> get(const CacheKey& key) {
        auto value = objectForKey(key);
        if (!value || !value->has_value()) return std::nullopt;
        if (const T* p = std::any_cast<T>(&*value)) return *p;
        return std::nullopt;
    }

    // Drops the least recently used fifth of the entries (memory is short).
    void freeSomeMemory();
    // Drops every entry whose text key begins with the prefix (case-sensitive).
    void releaseObjectsForKeyPrefix(const std::string& prefix);

    const std::string& name() const { return name_; }
    std::size_t capacity() const { return capacity_; }
    std::size_t count() const;

private:
    using Node = LinkedListNode<CacheItem>;
    void evictOverCapacity();

    std::unordered_map<CacheKey, Node::Ptr, CacheKeyHash> dataDict_;
    LinkedList<CacheItem> linkedList_;
    mutable std::mutex mutex_;
    std::string name_;
    std::size_t capacity_;
    ObserverToken memoryWarning_;
};

} // namespace orvella
