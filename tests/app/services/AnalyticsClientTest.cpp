/*
 * Drives the analytics client end to end over loopback UDP. User defaults supply the host and AES
 * key, each send becomes an AnalyticsMessage that goes out encrypted as one datagram after flush,
 * and the fixture's receiver decrypts and parses it. The tests check field values and omissions on
 * the wire, that a client missing either setting sends nothing, and that the log names only the
 * message kind.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ServicesTestSupport.h"
#include "TestSupport.h"
#include "analytics.pb.h"
#include "app/services/AnalyticsClient.h"
#include "astro/Location.h"
#include "platform/AppSettings.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {
constexpr const char* kKey = "000102030405060708090a0b0c0d0e0f";

// Each test gets a temporary home and a fresh receiver; the client id is forced to 255, and
// afterwards the saved value is put back and the current location cleared.
struct Analytics : ::testing::Test {
    test::TempHome home;
    test::UdpReceiver receiver;
    std::optional<std::uint64_t> savedId = appSettings().clientId;
    void SetUp() override { appSettings().clientId = 255; }
    void TearDown() override {
        appSettings().clientId = savedId;
        Location::setCurrent(nullptr);
    }
    // Stores a loopback host and the test key, then builds the client from those settings, aimed
    // at the receiver's port.
    std::shared_ptr<AnalyticsClient> configured() {
        UserDefaults::standard().set(AnalyticsClient::kHostKey, Value("127.0.0.1"));
        UserDefaults::standard().set(AnalyticsClient::kKeyKey, Value(kKey));
        return AnalyticsClient::fromSettings(nullptr, receiver.port());
    }
    // The next datagram, decrypted with the configured key and decoded.
    std::optional<AnalyticsMessage> receive(std::string* raw = nullptr) {
        auto datagram = receiver.receive();
        // Each failing step (no datagram, failed decryption, unparsable bytes) yields nullopt,
        // which the callers' assertions report.
        if (!datagram) return std::nullopt;
        if (raw) *raw = *datagram;
        auto plain = test::aesDecrypt(kKey, *datagram);
        if (!plain) return std::nullopt;
        AnalyticsMessage message;
        if (!message.ParseFromString(*plain)) return std::nullopt;
        return message;
    }
};
} // namespace

TEST_F(Analytics, LoopbackReceiverDecryptsAndDecodesEachMessage) {
    auto client = configured();
    ASSERT_TRUE(client->isConfigured());
    // Taken in whole seconds before any send, so the message timestamp must fall within before to
    // before + 5.
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    client->sendOpenedObjectDetails(std::string("s32263"));
    client->sendOpenedObjectDetails(std::nullopt);
    client->sendSample(-2.5, 0.25, std::nullopt);
    client->sendOpenedNotification("🌕 Full Moon", "Tonight", "m301", "moon.phase");
    client->sendOpenedAlmanac();
    client->flush();

    std::string raw;
    auto details = receive(&raw);
    ASSERT_TRUE(details);
    // The ciphertext is whole 16-byte blocks.
    EXPECT_EQ(raw.size() % 16, 0u);
    EXPECT_EQ(details->clientid(), "ff"); // 255 in lower-case hexadecimal
    EXPECT_GE(details->timestamp(), before);
    EXPECT_LE(details->timestamp(), before + 5);
    EXPECT_FALSE(details->development());
    ASSERT_TRUE(details->has_openedobjectdetails());
    EXPECT_EQ(details->openedobjectdetails().objectid(), "s32263");
    EXPECT_EQ(analyticsMessageKind(*details), "openedObjectDetails");

    auto unnamed = receive();
    ASSERT_TRUE(unnamed);
    // A missing object id goes out as "?".
    EXPECT_EQ(unnamed->openedobjectdetails().objectid(), "?");

    auto sample = receive();
    ASSERT_TRUE(sample && sample->has_sample());
    EXPECT_EQ(sample->sample().rightascension(), -2.5);
    EXPECT_EQ(sample->sample().declination(), 0.25);
    // No selection: the field is not on the wire at all.
    Sample alone;
    alone.set_rightascension(-2.5);
    alone.set_declination(0.25);
    // Byte for byte equal to a Sample holding only the two coordinates.
    EXPECT_EQ(sample->sample().SerializeAsString(), alone.SerializeAsString());

    auto opened = receive();
    ASSERT_TRUE(opened && opened->has_openednotification());
    EXPECT_EQ(opened->openednotification().title(), "🌕 Full Moon");
    EXPECT_EQ(opened->openednotification().body(), "Tonight");
    EXPECT_EQ(opened->openednotification().targetid(), "m301");
    EXPECT_EQ(opened->openednotification().topic(), "moon.phase");

    auto almanac = receive();
    ASSERT_TRUE(almanac);
    EXPECT_TRUE(almanac->openedalmanac());
    // The almanac message carries its flag and no other payload.
    EXPECT_FALSE(almanac->has_sample() || almanac->has_startapp() || almanac->has_openednotification());
}

TEST_F(Analytics, StartAppAtTheOriginWritesNoCoordinates) {
    // Current location at latitude and longitude zero.
    Location::setCurrent(std::make_shared<Location>(0.0, 0.0, nullptr));
    auto client = configured();
    client->sendStartApp();
    client->flush();
    auto start = receive();
    ASSERT_TRUE(start && start->has_startapp());
    const StartApp& s = start->startapp();
    EXPECT_FALSE(s.appname().empty());
    EXPECT_FALSE(s.osversion().empty());
    EXPECT_FALSE(s.locale().empty());
    // proto3 leaves zero coordinates off the wire: fields 4 and 5 (tags 0x21 and 0x29) are absent.
    const std::string wire = s.SerializeAsString();
    StartApp copy = s;
    copy.set_latitude(51.5);
    // A non-zero latitude does lengthen the encoding, so the absence checks below mean something.
    EXPECT_GT(copy.SerializeAsString().size(), wire.size());
    EXPECT_EQ(wire.find('\x21'), std::string::npos);
    EXPECT_EQ(wire.find('\x29'), std::string::npos);
}

TEST_F(Analytics, NothingIsSentWithoutBothSettings) {
    struct Case {
        const char* host;
        const char* key;
    };
    // Five cases: neither setting, host only, key only, an invalid key, and an empty host.
    for (const Case& c : {Case{nullptr, nullptr}, Case{"127.0.0.1", nullptr}, Case{nullptr, kKey},
                          Case{"127.0.0.1", "not a key"}, Case{"", kKey}}) {
        SCOPED_TRACE(std::string(c.host ? c.host : "-") + " / " + (c.key ? c.key : "-"));
        auto& defaults = UserDefaults::standard();
        // Both keys are removed first so a previous case's values do not carry over.
        defaults.remove(AnalyticsClient::kHostKey);
        defaults.remove(AnalyticsClient::kKeyKey);
        if (c.host) defaults.set(AnalyticsClient::kHostKey, Value(c.host));
        if (c.key) defaults.set(AnalyticsClient::kKeyKey, Value(c.key));
        auto client = AnalyticsClient::fromSettings(nullptr, receiver.port());
        EXPECT_FALSE(client->isConfigured());
        client->sendOpenedAlmanac();
        client->sendStartApp();
        client->flush();
        // Waits 0.2 s for a datagram and expects none.
        EXPECT_FALSE(receiver.receive(0.2));
    }
}

TEST_F(Analytics, TheLogNamesTheKindButNotTheContent) {
    Location::setCurrent(
        std::make_shared<Location>(51.5 * 0.017453292519943295, -0.12 * 0.017453292519943295, nullptr));
    auto client = configured();
    test::LogCapture log;
    client->sendStartApp();
    client->sendOpenedNotification("Title", "Body", "m301", "moon.phase");
    client->flush();
    EXPECT_EQ(log.count("Sent AnalyticsMessage to server: startApp"), 1);
    EXPECT_EQ(log.count("Sent AnalyticsMessage to server: openedNotification"), 1);
    // None of the coordinates, client id, key, host, target id or title may appear in the log.
    for (const char* secret : {"51.5", "ff", kKey, "127.0.0.1", "m301", "Title"})
        EXPECT_EQ(log.count(secret), 0) << secret;
}
