#include "foundation/ValueConversion.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h> // NOLINT(modernize-deprecated-headers): newlocale and locale_t are POSIX, declared here
#include <string_view>

#include "foundation/NumberFormat.h"

namespace orvella {

namespace {

bool isTrimmable(std::string_view s, std::size_t at, std::size_t& length) {
    unsigned char c = static_cast<unsigned char>(s[at]);
    if (c == ' ' || (c >= 9 && c <= 13)) {
        length = 1;
        return true;
    }
    // U+0085, U+00A0 and U+2028/U+2029 (UTF-8).
    if (c == 0xC2 && at + 1 < s.size() &&
        (static_cast<unsigned char>(s[at + 1]) == 0x85 || static_cast<unsigned char>(s[at + 1]) == 0xA0)) {
        length = 2;
        return true;
    }
    if (c == 0xE2 && at + 2 < s.size() && static_cast<unsigned char>(s[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[at + 2]) == 0xA8 || static_cast<unsigned char>(s[at + 2]) == 0xA9)) {
        length = 3;
        return true;
    }
    return false;
}

std::string_view trimmed(std::string_view s) {
    std::size_t len = 0;
    while (!s.empty() && isTrimmable(s, 0, len))
        s.remove_prefix(len);
    bool again = true;
    while (again && !s.empty()) {
        again = false;
        for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
            if (isTrimmable(s, s.size() - back, len) && len == back) {
                s.remove_suffix(back);
                again = true;
                break;
            }
        }
    }
    return s;
}

std::optional<double> numberValue(const Value& value) {
    if (auto b = std::get_if<bool>(&value.storage)) return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<std::int64_t>(&value.storage)) return double(*i);
    if (auto d = std::get_if<double>(&value.storage)) return *d;
    return std::nullopt;
}

} // namespace

std::optional<double> doubleFromAny(const Value& value) {
    if (auto s = std::get_if<std::string>(&value.storage)) return parseDoubleC(trimmed(*s));
    return numberValue(value);
}

std::optional<double> doubleFromAny(const std::optional<Value>& value) {
    return value ? doubleFromAny(*value) : std::nullopt;
}

std::optional<float> floatFromAny(const Value& value) {
    if (auto s = std::get_if<std::string>(&value.storage)) return parseFloatC(*s);
    if (auto d = numberValue(value)) return static_cast<float>(*d);
    return std::nullopt;
}

std::optional<float> floatFromAny(const std::optional<Value>& value) {
    return value ? floatFromAny(*value) : std::nullopt;
}

std::optional<double> numberFromString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* begin = text->c_str();
    char* end = nullptr;
    double v = strtod_l(begin, &end, c);
    if (end == begin || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace orvella
