/*
 * Asks the data server whether this installation's client id is on the debug list, then keeps the
 * answer in an atomic flag and hands it to the registered handlers. load checks that the address
 * is https and passes it to loadFrom, which sends a GET request and decodes the reply with
 * decodeList on the HTTP client's thread. Only a decoded answer changes the flag, and only a
 * decoded answer wakes the handlers, which then run on the main queue. reset clears both the flag
 * and the handlers.
 */
#include "app/services/DebugMode.h"

#include <algorithm>
#include <cctype>

#include "app/services/AnalyticsClient.h"
#include "catalog/feeds/AppSpecific.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"
#include "platform/AppSettings.h"
#include "platform/DispatchQueue.h"

namespace orvella {

namespace {
constexpr const char* kDebugListPath = "/orvella/debugEnabledClients.json";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}
} // namespace

DebugMode& DebugMode::shared() {
    static DebugMode instance;
    return instance;
}

std::optional<std::string> DebugMode::debugListURL() {
    std::string base = AppSpecific::shared().dataServerAddress();
    if (base.empty() || !startsWith(base, "https://")) return std::nullopt;
    return base + kDebugListPath;
}

void DebugMode::load() {
    auto url = debugListURL();
    if (!url) {
        // When the address is set but is not https, a warning is logged; an unset address stays
        // silent.
        if (!AppSpecific::shared().dataServerAddress().empty())
            ORV_LOG_WARNING("The debug list is only asked over https");
        return;
    }
    loadFrom(*url, HttpClient::shared());
}

std::optional<bool> DebugMode::decodeList(const std::string& body, const std::string& clientId) {
    auto value = parseJson(body);
    if (!value || !value->list()) return std::nullopt;
    // Any entry that is not a string rejects the whole list, even after a match. An empty array
    // gives false. Duplicate ids are harmless.
    bool found = false;
    for (const Value& entry : *value->list()) {
        auto text = entry.asString();
        if (!text) return std::nullopt;
        if (*text == clientId) found = true;
    }
    return found;
}

void DebugMode::loadFrom(const std::string& url, HttpClient& client) {
    // The id is fixed when the request is made. A missing client id is treated as 0.
    const std::string id = clientIdText(appSettings().clientId.value_or(0));
    HttpRequest request;
    request.url = url;
    request.timeout = 60;
    request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    client.dataTask(request, [this, id](std::optional<std::string> body, std::optional<HttpResponse> response,
                                        std::optional<HttpError> error) {
        if (!body) {
            ORV_LOG_ERROR(error ? error->description : std::string("no answer"));
            return;
        }
        std::optional<bool> listed;
        // A non-2xx status leaves the flag at its old value. The flag is still logged, but no
        // handler runs.
        if (response && response->statusCode >= 200 && response->statusCode < 300)
            listed = decodeList(*body, id);
        if (listed) enabled_.store(*listed);
        const bool now = enabled_.load();
        ORV_LOG_INFO(std::string("debugEnabled: ") + (now ? "true" : "false"));
        if (!listed) return;
        // The handlers are copied under the lock and called outside it, so a handler may register
        // another one without deadlocking.
        std::vector<std::function<void(bool)>> handlers;
        {
            std::lock_guard guard(lock_);
            handlers = handlers_;
        }
        runOnMain([handlers = std::move(handlers), now] {
            for (const auto& handler : handlers)
                handler(now);
        });
    });
}

void DebugMode::onAnswer(std::function<void(bool enabled)> handler) {
    std::lock_guard guard(lock_);
    handlers_.push_back(std::move(handler));
}

void DebugMode::reset() {
    enabled_.store(false);
    std::lock_guard guard(lock_);
    handlers_.clear();
}

} // namespace orvella
