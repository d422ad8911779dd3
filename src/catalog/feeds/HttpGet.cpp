#include "catalog/feeds/HttpGet.h"

#include <atomic>
#include <mutex>

#include "foundation/Time.h"
#include "platform/DispatchQueue.h"

namespace orvella {

namespace {

struct HeaderDateFormatter {
    std::mutex lock;
    std::unique_ptr<DateFormatter> formatter =
        DateFormatter::forMachines("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'", "GMT");
};

HeaderDateFormatter& httpHeaderDateFormatter() {
    static HeaderDateFormatter shared;
    return shared;
}

std::atomic<double> getTimeout{20.0};

} // namespace

std::string formatHttpHeaderDate(Date date) {
    auto& f = httpHeaderDateFormatter();
    std::lock_guard guard(f.lock);
    return f.formatter->string(date);
}

std::optional<Date> parseHttpHeaderDate(const std::string& text) {
    auto& f = httpHeaderDateFormatter();
    std::lock_guard guard(f.lock);
    return f.formatter->parse(text);
}

double httpGetTimeout() {
    return getTimeout.load();
}

void setHttpGetTimeout(double seconds) {
    getTimeout.store(seconds);
}

void httpGet(const std::string& url, Date ifModifiedSince, HttpGetCompletion completion) {
    HttpRequest request;
    request.url = url;
    request.timeout = httpGetTimeout();
    // However steadily an answer arrives, it has three time-outs (a minute by default): every feed is
    // far smaller than what a working connection brings in that time.
    request.deadline = 3 * request.timeout;
    request.headers = {{"Pragma", "no-cache"},
                       {"Cache-Control", "no-cache"},
                       {"If-Modified-Since", formatHttpHeaderDate(ifModifiedSince)}};
    HttpClient::shared().dataTask(
        request, [completion = std::move(completion)](std::optional<std::string> body,
                                                      std::optional<HttpResponse> response,
                                                      std::optional<HttpError> error) mutable {
            mainQueue().async([completion = std::move(completion), body = std::move(body),
                               response = std::move(response), error = std::move(error)]() mutable {
                completion(std::move(body), std::move(response), std::move(error));
            });
        });
}

} // namespace orvella
