/*
 * Builds protobuf usage messages, each stamped with the client id and the current time, and sends
 * them encrypted as UDP datagrams. fromSettings reads the host, port and key from the user
 * defaults, and shared() makes the process-wide client lazily from them unless setShared installed
 * one. The send* methods fill one kind of message each and pass it to sendMessage. sendMessage
 * serializes it, send encrypts it, and the actual send runs later on the client's serial queue.
 * flush waits for the sends queued so far.
 */
#include "app/services/AnalyticsClient.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include <sys/utsname.h>

#include "astro/Location.h"
#include "foundation/Logger.h"
#include "foundation/SharedSlot.h"
#include "platform/AppInfo.h"
#include "platform/AppSettings.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
SharedSlot<AnalyticsClient> gShared;

// Location angles are divided by this to report them in degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;

std::string osVersion() {
    utsname names{};
    // The OS name and kernel release, or "Unknown" if uname fails.
    if (::uname(&names) != 0) return "Unknown";
    return std::string(names.sysname) + " " + names.release;
}
} // namespace

std::string clientIdText(std::uint64_t clientId) {
    char buffer[17];
    // Lower-case hexadecimal without leading zeros: 255 gives "ff" and 0 gives "0". Sixteen digits
    // cover any 64-bit value, and the string is built from the range, so no terminator is needed.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, clientId, 16);
    return std::string(buffer, result.ptr);
}

AnalyticsMessage makeAnalyticsMessage() {
    AnalyticsMessage message;
    // A missing client id is sent as "0".
    message.set_clientid(clientIdText(appSettings().clientId.value_or(0)));
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // Whole seconds since the system clock's epoch.
    message.set_timestamp(static_cast<std::int64_t>(seconds.count()));
    return message;
}

std::string analyticsMessageKind(const AnalyticsMessage& message) {
    if (message.has_startapp()) return "startApp";
    if (message.has_sample()) return "sample";
    if (message.has_openedobjectdetails()) return "openedObjectDetails";
    // openedAlmanac is a plain flag, not a sub-message, so it is read by value.
    if (message.openedalmanac()) return "openedAlmanac";
    if (message.has_openednotification()) return "openedNotification";
    return "empty";
}

AnalyticsClient& AnalyticsClient::shared() {
    // Made from the settings on first use, with the default sender and port.
    return *gShared.getOrMake([] { return fromSettings(); });
}

void AnalyticsClient::setShared(std::shared_ptr<AnalyticsClient> client) {
    gShared.set(std::move(client));
}

std::shared_ptr<AnalyticsClient> AnalyticsClient::fromSettings(std::shared_ptr<DatagramSender> sender,
                                                               std::optional<std::uint16_t> port) {
    // An explicit port wins. Otherwise kPort is used, replaced by the stored value only if it lies
    // in 1–65535, and any other stored value just logs a warning.
    auto& defaults = UserDefaults::standard();
    if (!port) {
        port = kPort;
        if (auto stored = defaults.integerValue(kPortKey)) {
            if (*stored >= 1 && *stored <= 65535)
                port = static_cast<std::uint16_t>(*stored);
            else
                ORV_LOG_WARNING(std::string("The setting ") + kPortKey + " is not a port; using 59649");
        }
    }
    std::string host = defaults.stringValue(kHostKey).value_or("");
    std::optional<AESCryptor> cryptor;
    // A missing or empty key silently leaves the cryptor empty. A key that is not 32 hexadecimal
    // digits does the same but logs a warning.
    if (auto hex = defaults.stringValue(kKeyKey); hex && !hex->empty()) {
        if (auto key = AESCryptor::keyFromHex(*hex)) {
            cryptor.emplace(*key);
        } else {
            ORV_LOG_WARNING(std::string("The setting ") + kKeyKey +
                            " is not 32 hexadecimal digits; usage messages are off");
        }
    }
    if (!sender) sender = std::make_shared<UdpDatagramSender>();
    return std::make_shared<AnalyticsClient>(std::move(host), *port, std::move(cryptor), std::move(sender));
}

AnalyticsClient::AnalyticsClient(std::string host, std::uint16_t port, std::optional<AESCryptor> cryptor,
                                 std::shared_ptr<DatagramSender> sender)
    : host_(std::move(host)), port_(port), cryptor_(std::move(cryptor)), sender_(std::move(sender)),
      queue_(std::make_unique<SerialQueue>("analytics")) {}

void AnalyticsClient::sendMessage(const AnalyticsMessage& message) {
    // Returning before serializing means nothing is built when the client is off. send repeats the
    // check because it dereferences cryptor_.
    if (!isConfigured()) return;
    std::string bytes;
    if (!message.SerializeToString(&bytes)) {
        ORV_LOG_ERROR("No data to send for AnalyticsMessage: " + analyticsMessageKind(message));
        return;
    }
    ORV_LOG_INFO("Sent AnalyticsMessage to server: " + analyticsMessageKind(message) + ", " +
                 std::to_string(bytes.size()) + " bytes");
    send(bytes);
}

void AnalyticsClient::send(const std::string& bytes) {
    if (!isConfigured()) return;
    auto ciphertext = cryptor_->encrypt(bytes);
    if (!ciphertext) {
        ORV_LOG_ERROR("AES encryption of a usage message failed");
        return;
    }
    // The task captures copies of the sender pointer, host, port and ciphertext, so it uses none
    // of the client's members when it runs. A send error is only logged, and the datagram is not
    // retried.
    queue_->async([sender = sender_, host = host_, port = port_, data = std::move(*ciphertext)] {
        if (auto error = sender->send(host, port, data)) {
            ORV_LOG_ERROR("Error when data (Type: Data) sending. NWError: " + *error);
        }
    });
}

void AnalyticsClient::flush() {
    // An empty task run synchronously returns only after the tasks queued before it, provided the
    // queue runs its tasks in order.
    queue_->sync([] {});
}

void AnalyticsClient::sendStartApp() {
    AnalyticsMessage message = makeAnalyticsMessage();
    StartApp* start = message.mutable_startapp();
    start->set_appname(AppInfo::infoString("CFBundleName"));
    start->set_appversion(AppInfo::infoString("CFBundleShortVersionString"));
    start->set_appbuild(AppInfo::infoString("CFBundleVersion"));
    // Without a current location, the longitude and latitude fields stay unset.
    if (auto location = Location::current()) {
        start->set_longitude(location->longitude / kRadiansPerDegree);
        start->set_latitude(location->latitude / kRadiansPerDegree);
    }
    std::string locale = AppInfo::currentLanguage();
    // An empty language is sent as "?", and an empty device model as "Unknown".
    start->set_locale(locale.empty() ? "?" : locale);
    start->set_runcount(static_cast<std::uint32_t>(runCount));
    std::string model = AppInfo::deviceModel();
    start->set_devicemodel(model.empty() ? "Unknown" : model);
    start->set_osversion(osVersion());
    sendMessage(message);
}

void AnalyticsClient::sendSample(double rightAscension, double declination,
                                 const std::optional<std::string>& selectedObjectId) {
    AnalyticsMessage message = makeAnalyticsMessage();
    Sample* sample = message.mutable_sample();
    sample->set_declination(declination);
    sample->set_rightascension(rightAscension);
    // No selected object is sent as an empty id.
    sample->set_selectedobjectid(selectedObjectId.value_or(""));
    sendMessage(message);
}

void AnalyticsClient::sendOpenedObjectDetails(const std::optional<std::string>& objectId) {
    AnalyticsMessage message = makeAnalyticsMessage();
    // A missing or empty id is sent as "?".
    message.mutable_openedobjectdetails()->set_objectid(objectId && !objectId->empty() ? *objectId : "?");
    sendMessage(message);
}

void AnalyticsClient::sendOpenedAlmanac() {
    AnalyticsMessage message = makeAnalyticsMessage();
    message.set_openedalmanac(true);
    sendMessage(message);
}

void AnalyticsClient::sendOpenedNotification(const std::string& title, const std::string& body,
                                             const std::string& targetId, const std::string& topic) {
    AnalyticsMessage message = makeAnalyticsMessage();
    OpenedNotification* opened = message.mutable_openednotification();
    opened->set_title(title);
    opened->set_body(body);
    opened->set_targetid(targetId);
    opened->set_topic(topic);
    sendMessage(message);
}

} // namespace orvella
