#include "foundation/Color.h"

#include <optional>

namespace orvella {

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Component `index` (0 red ... 3 alpha) of the text, or the fallback when the pair is missing or bad.
int component(std::string_view text, std::size_t index, int fallback) {
    std::size_t at = index * 2;
    if (text.size() < at + 2) return fallback;
    auto hi = hexDigit(text[at]);
    auto lo = hexDigit(text[at + 1]);
    if (!hi || !lo) return fallback;
    return *hi * 16 + *lo;
}

} // namespace

Color Color::fromHex(std::string_view text) {
    return {component(text, 0, 0) / 255.0, component(text, 1, 0) / 255.0, component(text, 2, 0) / 255.0,
            component(text, 3, 255) / 255.0};
}

} // namespace orvella
