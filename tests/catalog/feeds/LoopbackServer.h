#pragma once
// A small HTTP server on 127.0.0.1 for the feed tests: it answers each connection with whatever the test's
// handler returns (a proper response, a late one, or bytes that are not HTTP at all) and records every
// request it saw. One connection at a time, closed after each answer.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvella::test {

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<std::string> header(const std::string& name) const;
    };
    struct Reply {
        std::string raw;         // every byte sent back
        double delaySeconds = 0; // wait this long before answering
        // Then sent one byte every dripSeconds, until done or the client hangs up.
        std::string drip;
        double dripSeconds = 0;
    };
    using Handler = std::function<Reply(const Request&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    void setHandler(Handler handler);
    std::vector<Request> requests() const;

    // An HTTP/1.1 response with Content-Length and "Connection: close".
    static Reply response(int status, const std::string& body,
                          const std::vector<std::pair<std::string, std::string>>& headers = {});

private:
    void run();
    void serve(int connection);

    int listener_ = -1;
    int port_ = 0;
    int wakePipe_[2] = {-1, -1};
    mutable std::mutex lock_;
    bool stopping_ = false;
    Handler handler_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// Runs the manual main queue until `done` holds or `seconds` of real time pass; true when it held.
bool pumpMainQueueUntil(const std::function<bool()>& done, double seconds = 10);

// gzip-compresses the text (for the server's answers).
std::string gzipText(const std::string& text);

} // namespace orvella::test
