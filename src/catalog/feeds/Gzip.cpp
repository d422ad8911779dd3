#include "catalog/feeds/Gzip.h"

#include <zlib.h>

#include "foundation/Interruption.h"

namespace orvella {

namespace {

// The inflate state, ended however the unpacking ends (also when it is given up at an interruption point).
struct InflateStream {
    z_stream zs{};
    bool open = false;
    ~InflateStream() {
        if (open) inflateEnd(&zs);
    }
};

// Output between two interruption points.
constexpr std::size_t kAskEvery = std::size_t(1) << 20;

} // namespace

std::optional<std::string> gunzip(std::string_view data, std::size_t limit, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (data.empty() || data.size() > 0xffffffffu) return std::nullopt;
    InflateStream stream;
    z_stream& zs = stream.zs;
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.open = true;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());

    std::string out;
    char buffer[64 * 1024];
    bool ok = false;
    std::size_t askedAt = 0;
    while (true) {
        // Work that may be given up (a feed's answer once the run ends) is asked after every mebibyte.
        if (out.size() - askedAt >= kAskEvery) {
            askedAt = out.size();
            interruptionPoint();
        }
        zs.next_out = reinterpret_cast<Bytef*>(buffer);
        zs.avail_out = sizeof buffer;
        int rc = inflate(&zs, Z_NO_FLUSH);
        std::size_t produced = sizeof buffer - zs.avail_out;
        if (out.size() + produced > limit) {
            if (tooLarge) *tooLarge = true;
            break;
        }
        out.append(buffer, produced);
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0) {
                ok = true;
                break;
            }
            // Another member follows.
            if (inflateReset(&zs) != Z_OK) break;
            continue;
        }
        if (rc != Z_OK) break;                        // damaged data
        if (zs.avail_in == 0 && produced == 0) break; // truncated: input ended inside the stream
    }
    if (!ok) return std::nullopt;
    return out;
}

} // namespace orvella
