#pragma once
// The HTTP client: one GET at a time per call, run on the client's own thread. Completions arrive on
// that thread; callers hop to the main queue themselves.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvella {

struct HttpRequest {
    std::string url;
    // Header fields in the order they are sent.
    std::vector<std::pair<std::string, std::string>> headers;
    // Seconds without progress (less than 1 KiB a second counts as none) before the request fails; 0
    // leaves the client's default (60 s).
    double timeout = 0;
    // Seconds for the whole request, however steadily the answer arrives; 0 leaves the client's default
    // (ten times the time-out).
    double deadline = 0;
    // The largest body accepted, in bytes; 0 leaves the client's default (64 MiB). A longer answer fails.
    std::size_t maxBodyBytes = 0;
};

struct HttpResponse {
    int statusCode = 0;
    // Header fields of the final response, in the order received.
    std::vector<std::pair<std::string, std::string>> headers;
    // Content-Type without its parameters ("application/gzip"); empty when the server sent none.
    std::string mimeType;

    // The first field of that name (names compare without regard to letter case).
    std::optional<std::string> header(const std::string& name) const;
};

struct HttpError {
    // The transport library's code (negative for errors of our own).
    int code = 0;
    std::string description;
};

class HttpClient {
public:
    // Body, response and error: a failed transfer has an error and neither body nor response; a finished
    // one has a body (possibly empty) and its response, whatever the status.
    using Completion =
        std::function<void(std::optional<std::string> body, std::optional<HttpResponse> response,
                           std::optional<HttpError> error)>;

    virtual ~HttpClient() = default;

    // Starts the transfer and returns at once; `completion` runs exactly once, on the client's thread.
    virtual void dataTask(const HttpRequest& request, Completion completion) = 0;

    // The shared client (libcurl) unless one was installed.
    static HttpClient& shared();
    // Installs another shared client (tests); nullptr brings back the default on next use.
    static void setShared(std::shared_ptr<HttpClient> client);
};

} // namespace orvella
