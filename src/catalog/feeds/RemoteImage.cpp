#include "catalog/feeds/RemoteImage.h"

#include <cstdint>

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/CacheDownloader.h"
#include "foundation/Logger.h"
#include "platform/DispatchQueue.h"
#include "platform/HttpClient.h"

namespace orvella {

namespace {

std::uint32_t bigEndian(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<RemoteImage> readPng(std::string bytes) {
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 33 || bytes.compare(0, 8, signature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    RemoteImage image;
    image.format = RemoteImage::Format::png;
    image.width = static_cast<int>(bigEndian(bytes, 16, 4));
    image.height = static_cast<int>(bigEndian(bytes, 20, 4));
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    image.bytes = std::move(bytes);
    return image;
}

std::optional<RemoteImage> readJpeg(std::string bytes) {
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
        unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt; // image data before any frame header
        std::uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7) return std::nullopt;
            RemoteImage image;
            image.format = RemoteImage::Format::jpeg;
            image.height = static_cast<int>(bigEndian(bytes, at + 5, 2));
            image.width = static_cast<int>(bigEndian(bytes, at + 7, 2));
            if (image.width <= 0 || image.height <= 0) return std::nullopt;
            image.bytes = std::move(bytes);
            return image;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<RemoteImage> decodeRemoteImage(std::string bytes) {
    if (bytes.size() >= 8 && static_cast<unsigned char>(bytes[0]) == 0x89) return readPng(std::move(bytes));
    return readJpeg(std::move(bytes));
}

std::string remoteImageFileName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        unsigned char c = static_cast<unsigned char>(ch == ' ' || ch == '/' ? '_' : ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + ".jpg";
}

std::string remoteImageURL(const std::string& name) {
    std::string base = AppSpecific::shared().dataServerURL("/orvella/images/");
    return base.empty() ? std::string() : base + remoteImageFileName(name);
}

void fetchRemoteImage(const std::optional<std::string>& named, std::function<void(RemoteImage)> completion) {
    if (!named) return;
    std::string url = remoteImageURL(*named);
    if (!isValidFeedAddress(url)) return;
    HttpRequest request;
    request.url = url;
    HttpClient::shared().dataTask(
        request, [completion = std::move(completion)](std::optional<std::string> body,
                                                      std::optional<HttpResponse> response,
                                                      std::optional<HttpError> error) mutable {
            if (error) {
                ORV_LOG_ERROR(error->description);
                return;
            }
            if (!response || response->statusCode >= 400 || !body || body->empty()) return;
            auto image = decodeRemoteImage(std::move(*body));
            if (!image) return;
            mainQueue().async([completion = std::move(completion), image = std::move(*image)]() mutable {
                completion(std::move(image));
            });
        });
}

} // namespace orvella
