#pragma once
// Named broadcasts between subsystems ("locationChanged", "styleChanged", ...). Delivery is synchronous
// on the posting thread; observers that touch the UI hop to the main queue themselves (addMainObserver).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

class NotificationCenter {
public:
    using Callback = std::function<void(const std::string& name, const Value& userInfo)>;
    using Token = std::uint64_t;

    static NotificationCenter& shared();

    Token addObserver(const std::string& name, Callback callback);
    // The callback runs on the main queue, whichever thread posts.
    Token addMainObserver(const std::string& name, Callback callback);
    void removeObserver(Token token);

    void post(const std::string& name, const Value& userInfo = Value());

private:
    std::mutex lock_;
    Token next_ = 1;
    struct Entry {
        Token token;
        std::string name;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Entry> observers_;
};

// Removes its observer when it goes.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(NotificationCenter::Token t) : token_(t) {}
    ~ObserverToken() { reset(); }
    ObserverToken(ObserverToken&& o) noexcept : token_(o.token_) { o.token_ = 0; }
    ObserverToken& operator=(ObserverToken&& o) noexcept {
        if (this != &o) {
            reset();
            token_ = o.token_;
            o.token_ = 0;
        }
        return *this;
    }
    void reset() {
        if (token_) NotificationCenter::shared().removeObserver(token_);
        token_ = 0;
    }

private:
    NotificationCenter::Token token_ = 0;
};

} // namespace orvella
