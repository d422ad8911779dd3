// The HTTP client's limits on a hostile server: a whole-request deadline however steadily the answer
// drips, and a body size limit with or without a Content-Length.

#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "platform/CurlHttpClient.h"

using namespace orvella;
using test::LoopbackServer;

namespace {

struct Result {
    std::optional<std::string> body;
    std::optional<HttpError> error;
    double seconds = 0;
};

Result fetch(HttpRequest request) {
    CurlHttpClient client;
    std::promise<Result> done;
    auto started = std::chrono::steady_clock::now();
    client.dataTask(request, [&](auto body, auto, auto error) {
        Result r;
        r.body = std::move(body);
        r.error = std::move(error);
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        done.set_value(std::move(r));
    });
    auto future = done.get_future();
    EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return future.get();
}

// Makes the server answer every request with a body of `bytes` bytes, announced in its header and sent
// one byte at a time, `seconds` apart.
void answerDripping(LoopbackServer& server, std::size_t bytes, double seconds) {
    server.setHandler([bytes, seconds](const auto&) {
        LoopbackServer::Reply reply;
        reply.raw =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
        reply.drip = std::string(bytes, 'x');
        reply.dripSeconds = seconds;
        return reply;
    });
}

} // namespace

TEST(HttpLimits, ADrippingAnswerEndsAtTheDeadline) {
    LoopbackServer server;
    answerDripping(server, 1000, 0.4); // one byte every 0.4 s: never a stall of 1 s
    HttpRequest request;
    request.url = server.url("/drip");
    request.timeout = 1;
    request.deadline = 2;
    Result r = fetch(request);
    ASSERT_TRUE(r.error);
    EXPECT_FALSE(r.body);
    EXPECT_LT(r.seconds, 6.0);
}

TEST(HttpLimits, AnAnswerTricklingInIsAStall) {
    // 40 bytes a second for five seconds: progress to a byte-a-second check, so it used to run until the
    // deadline (ten time-outs) and succeed; below a kibibyte a second it is a stall of one time-out.
    LoopbackServer server;
    answerDripping(server, 200, 0.025);
    HttpRequest request;
    request.url = server.url("/trickle");
    request.timeout = 1;
    Result r = fetch(request);
    ASSERT_TRUE(r.error);
    EXPECT_FALSE(r.body);
}

TEST(HttpLimits, BodiesPastTheLimitFail) {
    const std::string big(5000, 'b');
    LoopbackServer server;
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
        server.setHandler([&](const auto&) {
            LoopbackServer::Reply reply;
            if (announced)
                reply = LoopbackServer::response(200, big);
            else
                reply.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
            return reply;
        });
        HttpRequest request;
        request.url = server.url("/big");
        request.maxBodyBytes = 4096;
        Result r = fetch(request);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->description, "the answer is longer than 4096 bytes");
        EXPECT_FALSE(r.body);

        request.maxBodyBytes = 5000; // exactly the limit is fine
        r = fetch(request);
        EXPECT_FALSE(r.error);
        EXPECT_EQ(r.body, big);
    }
}
