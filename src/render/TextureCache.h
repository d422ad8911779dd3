#pragma once
// The renderer's named in-memory texture cache ("MetalTextures"): get-or-create by key, with a null
// marker so that a failed load is not retried, least recently used entries dropped first. At each
// applicationDidReceiveMemoryWarning broadcast it drops its least recently used fifth. Safe to use from
// several threads (its own lock).

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gpu/Texture.h"
#include "platform/NotificationCenter.h"

namespace orvella {

class TextureCache {
public:
    // A cache that frees some memory at each applicationDidReceiveMemoryWarning broadcast.
    TextureCache(std::string name, std::size_t capacity);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    static TextureCache& shared();

    const std::string& name() const { return name_; }
    // The stored texture, or nothing for a stored null marker; on a miss runs `maker` once, stores its
    // texture (or the null marker when it made none) and returns it.
    std::shared_ptr<gpu::Texture> objectForKey(const std::string& key,
                                               const std::function<std::shared_ptr<gpu::Texture>()>& maker);
    bool contains(const std::string& key) const;
    // Forgets the key's texture or null marker: the next request makes it again.
    void removeObjectForKey(const std::string& key);
    std::size_t count() const;
    // Drops the least recently used fifth of the entries (a fifth of the count, rounded down): memory is
    // short.
    void freeSomeMemory();
    void removeAll();

private:
    void touch(const std::string& key);

    std::string name_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<std::string> order_; // most recently used first
    struct Entry {
        std::shared_ptr<gpu::Texture> texture;
        std::list<std::string>::iterator position;
    };
    std::unordered_map<std::string, Entry> entries_;
    ObserverToken memoryWarning_;
};

} // namespace orvella
