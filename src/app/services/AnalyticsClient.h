#pragma once
// Usage messages: a few events (start-up, where the sky view points, opened details, almanac and
// notifications), each one protocol-buffer message encrypted with AES-128 and sent as one UDP datagram
// to the collection host. Nothing comes back and nothing is retried.
//
// The collection host ("analyticsHost") and the key ("analyticsKey", 32 hexadecimal digits) are user
// defaults with no built-in value; unless both are set (and the key is well formed) nothing is sent. The
// port is 59649 unless the default "analyticsPort" names another (1 to 65535).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "analytics.pb.h"
#include "app/services/AESCryptor.h"
#include "platform/DatagramSender.h"
#include "platform/DispatchQueue.h"

namespace orvella {

// A new message with the installation's client id (lower-case hexadecimal, no leading zeros) and the
// present time in whole seconds since 1970.
AnalyticsMessage makeAnalyticsMessage();
// The id as the messages and the debug list write it: 255 -> "ff".
std::string clientIdText(std::uint64_t clientId);

class AnalyticsClient {
public:
    static constexpr const char* kHostKey = "analyticsHost";
    static constexpr const char* kKeyKey = "analyticsKey";
    static constexpr const char* kPortKey = "analyticsPort";
    static constexpr std::uint16_t kPort = 59649;

    // Made on first use from the settings as they are then.
    static AnalyticsClient& shared();
    static void setShared(std::shared_ptr<AnalyticsClient> client);

    // From the settings; a client without host or valid key sends nothing. Without a port given, the
    // port setting's or 59649.
    static std::shared_ptr<AnalyticsClient> fromSettings(std::shared_ptr<DatagramSender> sender = nullptr,
                                                         std::optional<std::uint16_t> port = std::nullopt);
    AnalyticsClient(std::string host, std::uint16_t port, std::optional<AESCryptor> cryptor,
                    std::shared_ptr<DatagramSender> sender);

    bool isConfigured() const { return !host_.empty() && cryptor_.has_value(); }
    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }

    // Serialises and sends the message. The log names only the message's kind and size: the content
    // (client id, place, device) stays out of it.
    void sendMessage(const AnalyticsMessage& message);
    // Encrypts the bytes here and sends them from the client's own queue.
    void send(const std::string& bytes);

    void sendStartApp();
    // Radians; no selected object leaves the field empty.
    void sendSample(double rightAscension, double declination,
                    const std::optional<std::string>& selectedObjectId);
    // "?" when the object has no id (or an empty one).
    void sendOpenedObjectDetails(const std::optional<std::string>& objectId);
    void sendOpenedAlmanac();
    void sendOpenedNotification(const std::string& title, const std::string& body,
                                const std::string& targetId, const std::string& topic);

    // Waits until every datagram handed over so far has gone (tests).
    void flush();

private:
    std::string host_;
    std::uint16_t port_;
    std::optional<AESCryptor> cryptor_;
    std::shared_ptr<DatagramSender> sender_;
    std::unique_ptr<SerialQueue> queue_;
};

// Which of the one-of parts the message carries ("startApp", "sample", ...), for the log.
std::string analyticsMessageKind(const AnalyticsMessage& message);

} // namespace orvella
