#pragma once
// The link to a companion watch app: whether one is there to talk to, and the application context that
// replaces the previous one as a whole. On the desktop a context file stands in for the watch.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"

namespace orvella {

class WatchSession {
public:
    enum class ActivationState { notActivated = 0, inactive = 1, activated = 2 };

    virtual ~WatchSession() = default;

    virtual bool isPaired() const = 0;
    virtual bool isWatchAppInstalled() const = 0;
    virtual bool isReachable() const = 0;
    virtual ActivationState activationState() const = 0;

    // Activates the session; the completion runs with the state once it is known (on the caller's
    // thread for the file session).
    virtual void activate() = 0;
    // Heard after an activation and whenever the link changes.
    using ActivationHandler = std::function<void(ActivationState)>;
    void setActivationHandler(ActivationHandler handler) { activationHandler_ = std::move(handler); }

    // Replaces the application context: text keys to dates. Returns an error text on failure.
    virtual std::optional<std::string>
    updateApplicationContext(const std::map<std::string, Date>& context) = 0;

    // The session in use; a file session reading its path from the defaults unless another was installed.
    static WatchSession& shared();
    static void setShared(std::shared_ptr<WatchSession> session);

protected:
    ActivationHandler activationHandler_;
};

// The desktop stand-in: "paired" (and installed and reachable) only while a context file is configured
// (the user default "watchContextFile", or the path given); each context is written there as a JSON
// object of ISO-8601 UTC texts, atomically.
class FileWatchSession : public WatchSession {
public:
    static constexpr const char* kContextFileKey = "watchContextFile";

    // Without a path the session reads the defaults key each time it is asked.
    explicit FileWatchSession(std::optional<std::filesystem::path> path = std::nullopt);

    bool isPaired() const override;
    bool isWatchAppInstalled() const override { return isPaired(); }
    bool isReachable() const override;
    ActivationState activationState() const override { return state_; }
    void activate() override;
    std::optional<std::string> updateApplicationContext(const std::map<std::string, Date>& context) override;

    // The configured file, or nothing.
    std::optional<std::filesystem::path> contextFile() const;
    // {"key":"2026-06-21T03:43:12Z", ...} with the keys in order.
    static std::string encode(const std::map<std::string, Date>& context);

private:
    std::optional<std::filesystem::path> path_;
    ActivationState state_ = ActivationState::notActivated;
};

} // namespace orvella
