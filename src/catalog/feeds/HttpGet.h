#pragma once
// Conditional GET from the data server, answered on the main queue.

#include <functional>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "platform/HttpClient.h"

namespace orvella {

// The platform's distant past: 0001-01-01 00:00:00 UTC.
inline constexpr Date kDistantPast{-63114076800.0};

// HTTP header dates: "EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'" in en_US and GMT. One shared formatter,
// made on first use and safe to use from any thread.
std::string formatHttpHeaderDate(Date date);
std::optional<Date> parseHttpHeaderDate(const std::string& text);

using HttpGetCompletion = std::function<void(
    std::optional<std::string> body, std::optional<HttpResponse> response, std::optional<HttpError> error)>;

// One GET that bypasses every cache: "Pragma: no-cache", "Cache-Control: no-cache" and an
// "If-Modified-Since" with the given date are always sent. The completion runs exactly once, later, on
// the main queue, with whatever came back; nothing is judged here.
void httpGet(const std::string& url, Date ifModifiedSince, HttpGetCompletion completion);

// Seconds without an answer before a request made by httpGet fails (20 unless changed; tests shorten it).
// The whole request ends after three of them, however steadily the answer drips in.
double httpGetTimeout();
void setHttpGetTimeout(double seconds);

} // namespace orvella
