#include "foundation/Json.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

[[noreturn]] void failTooDeep() {
    throw std::runtime_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

Value valueFromJsonAt(const nlohmann::json& j, int depth) {
    if (depth > kMaxJsonDepth) failTooDeep();
    switch (j.type()) {
    case nlohmann::json::value_t::boolean:
        return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(INT64_MAX)) return Value(std::int64_t(u));
        return Value(double(u));
    }
    case nlohmann::json::value_t::number_float:
        return Value(j.get<double>());
    case nlohmann::json::value_t::string:
        return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
        interruptionPoint();
        ValueList list;
        list.reserve(j.size());
        for (const auto& e : j)
            list.push_back(valueFromJsonAt(e, depth + 1));
        return Value(std::move(list));
    }
    case nlohmann::json::value_t::object: {
        interruptionPoint();
        ValueDict dict;
        for (auto it = j.begin(); it != j.end(); ++it)
            dict.emplace(it.key(), valueFromJsonAt(it.value(), depth + 1));
        return Value(std::move(dict));
    }
    default:
        return Value();
    }
}

nlohmann::json jsonFromValueAt(const Value& v, int depth) {
    if (depth > kMaxJsonDepth) failTooDeep();
    return std::visit(
        [depth](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, Date>) {
                return x.secondsSinceReferenceDate;
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return base64Encode(x);
            } else if constexpr (std::is_same_v<T, ValueList>) {
                interruptionPoint();
                nlohmann::json a = nlohmann::json::array();
                for (const Value& e : x)
                    a.push_back(jsonFromValueAt(e, depth + 1));
                return a;
            } else if constexpr (std::is_same_v<T, ValueDict>) {
                interruptionPoint();
                nlohmann::json o = nlohmann::json::object();
                for (const auto& [k, e] : x)
                    o[k] = jsonFromValueAt(e, depth + 1);
                return o;
            } else {
                return x;
            }
        },
        v.storage);
}

// The characters of a text as the parser reads them, with the interruption point asked after every
// mebibyte (a parser callback would ask at every value, but makes the parsing several times slower).
class AskingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit AskingIterator(const char* at) : at_(at) {}
    reference operator*() const { return *at_; }
    AskingIterator& operator++() {
        ++at_;
        if (--untilAsked_ == 0) {
            untilAsked_ = kStep;
            interruptionPoint();
        }
        return *this;
    }
    AskingIterator operator++(int) {
        AskingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const AskingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const AskingIterator& other) const { return at_ != other.at_; }

private:
    static constexpr std::size_t kStep = std::size_t(1) << 20;
    const char* at_;
    std::size_t untilAsked_ = kStep;
};

} // namespace

Value valueFromJson(const nlohmann::json& j) {
    return valueFromJsonAt(j, 1);
}

nlohmann::json jsonFromValue(const Value& v) {
    return jsonFromValueAt(v, 1);
}

bool jsonDepthWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    return scanJsonOutsideStrings(text, [&](char c) {
        if (c == '[' || c == '{') return ++depth <= maxDepth;
        if ((c == ']' || c == '}') && depth > 0) --depth;
        return true;
    });
}

nlohmann::json parseJsonDocument(std::string_view text) {
    if (!jsonDepthWithin(text)) {
        ORV_LOG_ERROR("Refusing a JSON document nested deeper than " + std::to_string(kMaxJsonDepth) +
                      " levels");
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    if (!interruptible()) return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // Work that may be interrupted is asked between parts of the document, not only after the whole.
    return nlohmann::json::parse(AskingIterator{text.data()}, AskingIterator{text.data() + text.size()},
                                 nullptr, false);
}

std::optional<Value> parseJson(std::string_view text) {
    auto j = parseJsonDocument(text);
    if (j.is_discarded()) return std::nullopt;
    return valueFromJson(j);
}

std::optional<Value> readJsonFile(const std::filesystem::path& path) {
    auto text = readFile(path);
    if (!text) return std::nullopt;
    return parseJson(*text);
}

std::string toJson(const Value& value, int indent) {
    return jsonFromValue(value).dump(indent);
}

namespace {
const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64Encode(const Bytes& b) {
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < b.size(); i += 3) {
        std::uint32_t n = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += kB64[n & 63];
    }
    if (i < b.size()) {
        std::uint32_t n = b[i] << 16;
        if (i + 1 < b.size()) n |= b[i + 1] << 8;
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += i + 1 < b.size() ? kB64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return std::nullopt;
                v[k] = val(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(std::uint8_t(n >> 16));
        if (pad < 2) out.push_back(std::uint8_t(n >> 8));
        if (pad < 1) out.push_back(std::uint8_t(n));
    }
    return out;
}

} // namespace orvella
