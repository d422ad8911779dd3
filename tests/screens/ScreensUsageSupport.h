#pragma once
// The receiving end of usage messages for the screens' tests: a collection host, key and port written to
// the defaults the way a deployment sets them, the shared analytics client made again from them, and a
// loopback socket that receives and decrypts what the application sends.

#include <optional>

#include "ServicesTestSupport.h"
#include "analytics.pb.h"
#include "app/services/AnalyticsClient.h"
#include "platform/AppSettings.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"

namespace orvella::test {

class UsageCollector {
public:
    static constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f";

    UsageCollector() : savedId_(appSettings().clientId) {
        auto& defaults = UserDefaults::standard();
        defaults.set(AnalyticsClient::kHostKey, Value("127.0.0.1"));
        defaults.set(AnalyticsClient::kKeyKey, Value(kKey));
        defaults.set(AnalyticsClient::kPortKey, Value(std::int64_t(receiver_.port())));
        appSettings().clientId = 255;
        AnalyticsClient::setShared(nullptr); // made again from the settings on first use
    }
    ~UsageCollector() {
        auto& defaults = UserDefaults::standard();
        defaults.remove(AnalyticsClient::kHostKey);
        defaults.remove(AnalyticsClient::kKeyKey);
        defaults.remove(AnalyticsClient::kPortKey);
        appSettings().clientId = savedId_;
        AnalyticsClient::setShared(nullptr);
    }
    UsageCollector(const UsageCollector&) = delete;
    UsageCollector& operator=(const UsageCollector&) = delete;

    // The next message, decrypted and decoded; nothing when none arrives within `seconds`.
    std::optional<AnalyticsMessage> receive(double seconds = 2) {
        auto datagram = receiver_.receive(seconds);
        if (!datagram) return std::nullopt;
        auto plain = aesDecrypt(kKey, *datagram);
        if (!plain) return std::nullopt;
        AnalyticsMessage message;
        if (!message.ParseFromString(*plain)) return std::nullopt;
        return message;
    }

private:
    UdpReceiver receiver_;
    std::optional<std::uint64_t> savedId_;
};

} // namespace orvella::test
