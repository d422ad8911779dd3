#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/CurlHttpClient.h"

namespace orvella {

namespace {
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
} // namespace

std::optional<std::string> HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

// ---- the shared client ----

namespace {
struct SharedClientSlot {
    std::mutex lock;
    std::shared_ptr<HttpClient> client;
};
SharedClientSlot& sharedSlot() {
    static SharedClientSlot slot;
    return slot;
}
} // namespace

HttpClient& HttpClient::shared() {
    auto& slot = sharedSlot();
    std::lock_guard guard(slot.lock);
    if (!slot.client) slot.client = std::make_shared<CurlHttpClient>();
    return *slot.client;
}

void HttpClient::setShared(std::shared_ptr<HttpClient> client) {
    auto& slot = sharedSlot();
    std::lock_guard guard(slot.lock);
    slot.client = std::move(client);
}

} // namespace orvella
