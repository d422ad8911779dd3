#pragma once
// Results made ahead of their use, on any thread, and handed out once: the first caller that asks with
// the same key (and, when it gives one, whose test accepts the value) takes it, and it is gone.

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvella {

template <class Key, class T> class TakeOnceStore {
public:
    void put(Key key, T value) {
        std::lock_guard guard(lock_);
        items_.emplace_back(std::move(key), std::move(value));
    }

    // The first value kept under a key equal to `key` that `accept` accepts, taken out of the store.
    template <class K, class Accept> std::optional<T> take(const K& key, Accept&& accept) {
        std::lock_guard guard(lock_);
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (!(it->first == key) || !accept(it->second)) continue;
            std::optional<T> value(std::move(it->second));
            items_.erase(it);
            return value;
        }
        return std::nullopt;
    }
    template <class K> std::optional<T> take(const K& key) {
        return take(key, [](const T&) { return true; });
    }

    // Drops everything not taken.
    void clear() {
        std::lock_guard guard(lock_);
        items_.clear();
    }

private:
    std::mutex lock_;
    std::vector<std::pair<Key, T>> items_;
};

} // namespace orvella
