#pragma once
// The HTTP client over libcurl: one worker thread drives every transfer through a multi handle. Only
// http and https are allowed, also for redirects. Destroying the client stops its thread; transfers still
// running then end without a completion.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/HttpClient.h"

namespace orvella {

class CurlHttpClient : public HttpClient {
public:
    CurlHttpClient();
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    void dataTask(const HttpRequest& request, Completion completion) override;

    struct Transfer;

private:
    void run();

    std::mutex lock_;
    std::deque<std::unique_ptr<Transfer>> pending_;
    bool stopping_ = false;
    void* multi_ = nullptr; // CURLM*
    std::thread thread_;
};

} // namespace orvella
