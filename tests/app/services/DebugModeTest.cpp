/*
 * Tests DebugMode's fetch of the list of debug-enabled client ids. The shared instance asks a URL
 * through an HttpClient. When the JSON body decodes as an array of strings, it sets its flag to
 * whether this client's hex id is listed and calls the onAnswer handler. Undecodable answers keep
 * the previous flag, and only an https data server address produces a list URL.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "LoopbackServer.h"
#include "ServicesTestSupport.h"
#include "TestSupport.h"
#include "app/services/DebugMode.h"
#include "catalog/feeds/AppSpecific.h"
#include "foundation/Logger.h"
#include "platform/AppSettings.h"
#include "platform/CurlHttpClient.h"
#include "platform/UserDefaults.h"

using namespace orvella;

namespace {
// The real client, counting the completions it has run.
struct CountingClient : HttpClient {
    CurlHttpClient inner;
    // Atomic so the test can read the count while completions run.
    std::atomic<int> finished{0};
    void dataTask(const HttpRequest& request, Completion completion) override {
        inner.dataTask(request, [this, completion](auto body, auto response, auto error) {
            completion(std::move(body), std::move(response), std::move(error));
            // Counted only after the completion returns, so a rise in the count means the handler
            // has finished.
            ++finished;
        });
    }
};

struct Debug : ::testing::Test {
    test::TempHome home;
    test::LoopbackServer server;
    CountingClient client;
    std::optional<std::uint64_t> savedId = appSettings().clientId;
    std::vector<bool> answers;
    // Resets the shared DebugMode before and after each test and records every value handed to
    // onAnswer.
    void SetUp() override {
        appSettings().clientId = 255;
        DebugMode::shared().reset();
        DebugMode::shared().onAnswer([this](bool enabled) { answers.push_back(enabled); });
    }
    void TearDown() override {
        DebugMode::shared().reset();
        appSettings().clientId = savedId;
    }
    // Serves one answer and waits for it to be handled (and its handlers to run on the main queue).
    void answer(test::LoopbackServer::Reply reply) {
        server.setHandler([reply](const auto&) { return reply; });
        int before = client.finished;
        DebugMode::shared().loadFrom(server.url("/orvella/debugEnabledClients.json"), client);
        ASSERT_TRUE(test::pumpMainQueueUntil([&] { return client.finished > before; }));
        // A further 0.05 s of pumping lets work the handler queued on the main queue run.
        test::pumpMainQueueUntil([] { return false; }, 0.05);
    }
};
} // namespace

TEST_F(Debug, TheListDecidesAndOnlyDecodedAnswersChangeTheFlag) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool expected;
        bool heard;
    };
    // The cases share one DebugMode and run in order, so a case that keeps the flag expects what
    // the one before left: "listed" sets true, the next four keep it, upper case gives false, then
    // true again, then an empty list gives false.
    const Case cases[] = {
        {"listed", 200, R"(["0", "ff", "abc"])", true, true},
        {"not an array keeps the flag", 200, R"({"clients": []})", true, false},
        {"not JSON keeps the flag", 200, "<html>", true, false},
        {"a list with a number keeps the flag", 200, R"(["ff", 255])", true, false},
        {"server error keeps the flag", 500, R"(["00"])", true, false},
        {"upper case is another id", 200, R"(["FF"])", false, true},
        {"listed again", 200, R"(["ff"])", true, true},
        {"empty list", 200, "[]", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        test::LogCapture log;
        answer(test::LoopbackServer::response(c.status, c.body));
        EXPECT_EQ(DebugMode::shared().enabled(), c.expected);
        // Every answer, decoded or not, logs the flag's value exactly once.
        EXPECT_EQ(log.count(std::string("debugEnabled: ") + (c.expected ? "true" : "false")), 1);
        // onAnswer hears only decoded answers.
        EXPECT_EQ(answers, c.heard ? std::vector<bool>{c.expected} : std::vector<bool>{});
    }
    auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().path, "/orvella/debugEnabledClients.json");
    // The last request asked for the list path with Cache-Control: no-cache.
    EXPECT_EQ(requests.back().header("Cache-Control"), std::optional<std::string>("no-cache"));
}

TEST_F(Debug, AnUnreachableServerKeepsTheFlagAndLogsTheError) {
    answer(test::LoopbackServer::response(200, R"(["ff"])"));
    ASSERT_TRUE(DebugMode::shared().enabled());
    answers.clear();
    test::LogCapture log;
    int before = client.finished;
    // A request that gets no answer: the flag stays true, exactly one error line is logged, and no
    // flag line or answer follows.
    DebugMode::shared().loadFrom("http://127.0.0.1:1/orvella/debugEnabledClients.json", client);
    ASSERT_TRUE(test::pumpMainQueueUntil([&] { return client.finished > before; }));
    EXPECT_TRUE(DebugMode::shared().enabled());
    EXPECT_EQ(log.count(Logger::mark(LogLevel::error)), 1);
    EXPECT_EQ(log.count("debugEnabled"), 0);
    EXPECT_TRUE(answers.empty());
}

TEST_F(Debug, OnlyAnHttpsDataServerIsAsked) {
    auto& defaults = UserDefaults::standard();
    defaults.remove(AppSpecific::kDataServerAddressKey);
    EXPECT_EQ(DebugMode::debugListURL(), std::nullopt);
    defaults.set(AppSpecific::kDataServerAddressKey, Value(server.url("/")));
    // The loopback server's URL is plain http, so no list URL is given and load sends no request.
    EXPECT_EQ(DebugMode::debugListURL(), std::nullopt); // plain http
    DebugMode::shared().load();
    test::pumpMainQueueUntil([] { return false; }, 0.2);
    EXPECT_TRUE(server.requests().empty());
    defaults.set(AppSpecific::kDataServerAddressKey, Value("HTTPS://data.example.org/"));
    // The scheme is accepted in any case, and the list path is appended to the address as given.
    EXPECT_EQ(DebugMode::debugListURL(),
              std::optional<std::string>("HTTPS://data.example.org/orvella/debugEnabledClients.json"));
    defaults.remove(AppSpecific::kDataServerAddressKey);
}
