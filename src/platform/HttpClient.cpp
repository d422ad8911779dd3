#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "foundation/SharedSlot.h"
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
SharedSlot<HttpClient>& sharedSlot() {
    static SharedSlot<HttpClient> slot;
    return slot;
}
} // namespace

HttpClient& HttpClient::shared() {
    return *sharedSlot().getOrMake([] { return std::make_shared<CurlHttpClient>(); });
}

void HttpClient::setShared(std::shared_ptr<HttpClient> client) {
    sharedSlot().set(std::move(client));
}

} // namespace orvella
