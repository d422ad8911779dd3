#include "catalog/feeds/Gzip.h"

#include <zlib.h>

namespace orvella {

std::optional<std::string> gunzip(std::string_view data, std::size_t limit, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (data.empty() || data.size() > 0xffffffffu) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());

    std::string out;
    char buffer[64 * 1024];
    bool ok = false;
    while (true) {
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
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}

} // namespace orvella
