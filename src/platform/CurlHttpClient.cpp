#include "platform/CurlHttpClient.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <curl/curl.h>

#include "platform/DispatchQueue.h"

namespace orvella {

namespace {

constexpr double kDefaultTimeout = 60;
constexpr double kDefaultDeadlineTimeouts = 10;
// The slowest transfer that counts as progress: far below any working connection.
constexpr long kMinBytesPerSecond = 1024;
constexpr std::size_t kDefaultMaxBodyBytes = std::size_t(64) << 20;

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

struct CurlHttpClient::Transfer {
    HttpRequest request;
    Completion completion;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    std::size_t maxBody = kDefaultMaxBodyBytes;
    bool bodyTooLong = false;
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        if (size * count > t->maxBody - t->body.size()) {
            t->bodyTooLong = true;
            return 0; // fails the transfer
        }
        t->body.append(data, size * count);
        return size * count;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::string line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new response (after a redirect or an interim 1xx): only the last one counts.
            t->response.headers.clear();
            t->body.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return size * count;
    }

    bool prepare() {
        easy = curl_easy_init();
        if (!easy) return false;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        // A time-out is the time without progress, as the platform clients count it: the connection
        // must be made in that time, and the transfer fails when it stalls for that long. Less than
        // kMinBytesPerSecond over that time counts as a stall too, so an answer dripping in a byte at a
        // time ends after one time-out, not at the deadline.
        double timeout = request.timeout > 0 ? request.timeout : kDefaultTimeout;
        long ms = std::max(1L, static_cast<long>(timeout * 1000));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kMinBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (ms + 999) / 1000));
        // The whole request also has a deadline, so an answer dripping in just fast enough to count as
        // progress cannot keep it alive for ever.
        double deadline = request.deadline > 0 ? request.deadline : timeout * kDefaultDeadlineTimeouts;
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(deadline * 1000)));
        if (request.maxBodyBytes > 0) maxBody = request.maxBodyBytes;
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
        for (const auto& [name, value] : request.headers) {
            std::string line = name + ": ";
            line += value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        return true;
    }

    void finish(CURLcode result) {
        if (result != CURLE_OK) {
            std::string text = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
            if (bodyTooLong || result == CURLE_FILESIZE_EXCEEDED)
                text = "the answer is longer than " + std::to_string(maxBody) + " bytes";
            completion(std::nullopt, std::nullopt, HttpError{static_cast<int>(result), text});
            return;
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = static_cast<int>(status);
        if (auto type = response.header("Content-Type"))
            response.mimeType = trim(type->substr(0, type->find(';')));
        completion(std::move(body), std::move(response), std::nullopt);
    }
};

CurlHttpClient::CurlHttpClient() {
    static CurlGlobal global;
    // Completions hop to the main queue: make sure it is set up first, so it outlives this client at exit.
    (void)mainQueue();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (thread_.joinable()) thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::dataTask(const HttpRequest& request, Completion completion) {
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->completion = std::move(completion);
    {
        std::lock_guard guard(lock_);
        pending_.push_back(std::move(t));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpClient::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    while (true) {
        std::deque<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard guard(lock_);
            if (stopping_) break;
            incoming.swap(pending_);
        }
        for (auto& t : incoming) {
            if (!t->prepare()) {
                t->completion(std::nullopt, std::nullopt,
                              HttpError{CURLE_FAILED_INIT, "could not start a transfer"});
                continue;
            }
            curl_multi_add_handle(multi, t->easy);
            CURL* key = t->easy;
            active.emplace(key, std::move(t));
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = active.find(easy);
            if (it == active.end()) continue;
            auto t = std::move(it->second);
            active.erase(it);
            t->finish(result);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, t] : active)
        curl_multi_remove_handle(multi, easy);
}

} // namespace orvella
