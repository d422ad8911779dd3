#include "render/TextureCache.h"

#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"

namespace orvella {

TextureCache::TextureCache(std::string name, std::size_t capacity)
    : name_(std::move(name)), capacity_(capacity ? capacity : 1),
      memoryWarning_(NotificationCenter::shared().addObserver(
          applicationDidReceiveMemoryWarning,
          [this](const std::string&, const Value&) { freeSomeMemory(); })) {}

TextureCache& TextureCache::shared() {
    static TextureCache cache("MetalTextures", 4096);
    return cache;
}

void TextureCache::touch(const std::string& key) {
    auto& e = entries_.at(key);
    order_.splice(order_.begin(), order_, e.position);
}

std::shared_ptr<gpu::Texture>
TextureCache::objectForKey(const std::string& key,
                           const std::function<std::shared_ptr<gpu::Texture>()>& maker) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(key); it != entries_.end()) {
            touch(key);
            return it->second.texture;
        }
    }
    // Made outside the lock: makers may log or render text, and may ask the cache for other keys.
    auto texture = maker();
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
        touch(key);
        return it->second.texture;
    }
    order_.push_front(key);
    entries_[key] = {texture, order_.begin()};
    while (entries_.size() > capacity_) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
    return texture;
}

bool TextureCache::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) != 0;
}

void TextureCache::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(key); it != entries_.end()) {
        order_.erase(it->second.position);
        entries_.erase(it);
    }
}

std::size_t TextureCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void TextureCache::freeSomeMemory() {
    std::lock_guard lock(mutex_);
    const std::size_t n = entries_.size() / 5;
    for (std::size_t i = 0; i < n && !order_.empty(); ++i) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
    ORV_LOG_INFO(name_ + ": Recieved memory warning, released " + std::to_string(n) + " objects");
}

void TextureCache::removeAll() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    order_.clear();
}

} // namespace orvella
