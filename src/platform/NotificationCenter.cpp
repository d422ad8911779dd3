#include "platform/NotificationCenter.h"

#include <memory>

#include "platform/DispatchQueue.h"

namespace orvella {

NotificationCenter& NotificationCenter::shared() {
    // Never destroyed: observers held in other static objects may unregister during exit.
    static NotificationCenter* instance = new NotificationCenter;
    return *instance;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Callback callback) {
    std::lock_guard guard(lock_);
    Token t = next_++;
    observers_.push_back({t, name, std::make_shared<Callback>(std::move(callback))});
    return t;
}

NotificationCenter::Token NotificationCenter::addMainObserver(const std::string& name, Callback callback) {
    auto cb = std::make_shared<Callback>(std::move(callback));
    return addObserver(name, [cb](const std::string& n, const Value& info) {
        runOnMain([cb, n, info] { (*cb)(n, info); });
    });
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard guard(lock_);
    std::erase_if(observers_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name, const Value& userInfo) {
    std::vector<std::shared_ptr<Callback>> targets;
    {
        std::lock_guard guard(lock_);
        for (const Entry& e : observers_)
            if (e.name == name) targets.push_back(e.callback);
    }
    for (auto& cb : targets)
        (*cb)(name, userInfo);
}

} // namespace orvella
