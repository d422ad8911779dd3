#include <gtest/gtest.h>

#include <thread>

#include "LoopbackServer.h"
#include "TestSupport.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/HttpGet.h"
#include "catalog/feeds/RemoteImage.h"
#include "foundation/Time.h"
#include "platform/UserDefaults.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

struct Answer {
    bool arrived = false;
    std::thread::id thread;
    std::optional<std::string> body;
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
};

Answer get(const std::string& url, Date since) {
    Answer answer;
    httpGet(url, since, [&](auto body, auto response, auto error) {
        answer.arrived = true;
        answer.thread = std::this_thread::get_id();
        answer.body = std::move(body);
        answer.response = std::move(response);
        answer.error = std::move(error);
    });
    EXPECT_TRUE(test::pumpMainQueueUntil([&] { return answer.arrived; }));
    return answer;
}

// The smallest JPEG header the reader needs: start of image, a JFIF segment, a baseline frame of 40 x 30.
std::string tinyJpeg() {
    const unsigned char bytes[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00, 0x01,
                                   0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B,
                                   0x08, 0x00, 0x1E, 0x00, 0x28, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

} // namespace

TEST(HttpHeaderDate, WritesAndReadsTheRfc1123Form) {
    Date instant{1709622489.0 - kUnixSecondsAtReferenceDate}; // 2024-03-05 07:08:09 UTC
    EXPECT_EQ(formatHttpHeaderDate(instant), "Tue, 05 Mar 2024 07:08:09 GMT");
    EXPECT_EQ(parseHttpHeaderDate("Tue, 05 Mar 2024 07:08:09 GMT"), instant);
    EXPECT_EQ(parseHttpHeaderDate("yesterday"), std::nullopt);
}

TEST(HttpGet, SendsNoCacheHeadersAndAnswersOnTheMainQueue) {
    LoopbackServer server;
    server.setHandler([](const auto&) { return LoopbackServer::response(200, "payload"); });
    Answer a = get(server.url("/data/x.json"), kDistantPast);
    ASSERT_FALSE(a.error);
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_EQ(a.body, "payload");
    EXPECT_EQ(a.response->statusCode, 200);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/data/x.json");
    EXPECT_EQ(requests[0].header("Pragma"), "no-cache");
    EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
    // The distant past still goes out, in the header date form.
    EXPECT_EQ(requests[0].header("If-Modified-Since"), formatHttpHeaderDate(kDistantPast));
    EXPECT_TRUE(parseHttpHeaderDate(*requests[0].header("If-Modified-Since")));
}

TEST(HttpGet, HandsOverEveryStatusUnjudged) {
    LoopbackServer server;
    server.setHandler([](const auto& r) {
        if (r.path == "/old") return LoopbackServer::response(304, "");
        return LoopbackServer::response(404, "missing", {{"Content-Type", "text/plain; charset=utf-8"}});
    });
    Answer notModified = get(server.url("/old"), Date{0});
    EXPECT_FALSE(notModified.error);
    EXPECT_EQ(notModified.response->statusCode, 304);
    EXPECT_EQ(notModified.body.value_or(""), "");

    Answer missing = get(server.url("/gone"), Date{0});
    EXPECT_EQ(missing.response->statusCode, 404);
    EXPECT_EQ(missing.response->mimeType, "text/plain");
    EXPECT_EQ(missing.body, "missing");
}

TEST(HttpGet, FollowsRedirectsOnlyToHttp) {
    LoopbackServer server;
    std::string target = server.url("/moved");
    server.setHandler([&](const auto& r) {
        if (r.path == "/old") return LoopbackServer::response(301, "", {{"Location", target}});
        if (r.path == "/moved")
            return LoopbackServer::response(200, "here",
                                            {{"Last-Modified", "Tue, 05 Mar 2024 07:08:09 GMT"}});
        return LoopbackServer::response(302, "", {{"Location", "file:///etc/passwd"}});
    });
    Answer moved = get(server.url("/old"), Date{0});
    EXPECT_EQ(moved.body, "here");
    EXPECT_EQ(moved.response->statusCode, 200);
    EXPECT_EQ(moved.response->header("last-modified"), "Tue, 05 Mar 2024 07:08:09 GMT");
    EXPECT_EQ(moved.response->headers.size(), 3u); // only the final response's fields

    Answer local = get(server.url("/sneaky"), Date{0});
    EXPECT_TRUE(local.error);
    EXPECT_FALSE(local.body);
}

TEST(HttpGet, TimeOutAndNonHttpAnswersAreTransportErrors) {
    LoopbackServer server;
    double saved = httpGetTimeout();
    setHttpGetTimeout(0.5);
    server.setHandler([](const auto&) {
        auto reply = LoopbackServer::response(200, "late");
        reply.delaySeconds = 5;
        return reply;
    });
    Answer late = get(server.url("/slow"), Date{0});
    setHttpGetTimeout(saved);
    ASSERT_TRUE(late.error);
    EXPECT_FALSE(late.body);
    EXPECT_FALSE(late.response);

    server.setHandler([](const auto&) {
        return LoopbackServer::Reply{"\x01\x02 this is not HTTP\r\n\r\n", 0, "", 0};
    });
    Answer garbage = get(server.url("/garbage"), Date{0});
    EXPECT_TRUE(garbage.error);
    EXPECT_FALSE(garbage.response);
}

TEST(RemoteImage, NamesAreMadeSafeForAddressesAndFiles) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"M 31/b", "M_31_b.jpg"},
        {"C/2020 F3 (NEOWISE)", "C_2020_F3_%28NEOWISE%29.jpg"},
        {"../../etc/passwd", ".._.._etc_passwd.jpg"},
        {"a?b#c%d", "a%3Fb%23c%25d.jpg"},
        {"Ganym\xC3\xA8"
         "de",
         "Ganym%C3%A8de.jpg"},
        {"line\nbreak\\x", "line%0Abreak%5Cx.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(remoteImageFileName(c.name), c.file) << c.name;
}

TEST(RemoteImage, ReadsPictureHeadersAndRefusesOtherBytes) {
    auto jpeg = decodeRemoteImage(tinyJpeg());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->format, RemoteImage::Format::jpeg);
    EXPECT_EQ(jpeg->width, 40);
    EXPECT_EQ(jpeg->height, 30);
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x08\x08\x06\0\0\0\0\0\0\0", 33);
    auto p = decodeRemoteImage(png);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 16);
    EXPECT_EQ(p->height, 8);
    EXPECT_FALSE(decodeRemoteImage("<html>not found</html>"));
    EXPECT_FALSE(decodeRemoteImage(tinyJpeg().substr(0, 24))); // cut inside the frame header
}

TEST(RemoteImage, FetchesByNameAndStaysSilentOnFailure) {
    test::TempHome home;
    LoopbackServer server;
    UserDefaults::standard().set(AppSpecific::kDataServerAddressKey, server.url("/"));
    server.setHandler([](const auto& r) {
        if (r.path == "/orvella/images/M_31_b.jpg")
            return LoopbackServer::response(200, tinyJpeg(), {{"Content-Type", "image/jpeg"}});
        if (r.path == "/orvella/images/text.jpg") return LoopbackServer::response(200, "<html></html>");
        return LoopbackServer::response(404, "");
    });

    std::optional<RemoteImage> got;
    fetchRemoteImage(std::string("M 31/b"), [&](RemoteImage image) { got = std::move(image); });
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->width, 40);

    int calls = 0;
    fetchRemoteImage(std::string("missing"), [&](RemoteImage) { ++calls; });
    fetchRemoteImage(std::string("text"), [&](RemoteImage) { ++calls; });
    fetchRemoteImage(std::nullopt, [&](RemoteImage) { ++calls; });
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return server.requests().size() == 3; }));
    test::pumpMainQueueUntil([] { return false; }, 0.3); // give any stray completion the chance to arrive
    EXPECT_EQ(calls, 0);

    // Without a data server nothing is requested.
    UserDefaults::standard().remove(AppSpecific::kDataServerAddressKey);
    fetchRemoteImage(std::string("M 31/b"), [&](RemoteImage) { ++calls; });
    test::pumpMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(calls, 0);
}
