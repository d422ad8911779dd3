#include "foundation/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <plist/plist.h>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

// A document that cannot be turned into values: the reason is logged and the document refused.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint64_t bigEndian(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// True when a string or key object of a binary property list holds a NUL character. libplist hands such
// texts out as C strings and stops the program when their length and strlen() disagree, so they are
// found in the raw object table first. A table too damaged to walk is left for libplist to refuse.
bool binaryPropertyListHasNul(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 8 + 32) return false;
    const unsigned char* trailer = data + size - 32;
    const std::size_t offsetSize = trailer[6];
    const std::uint64_t objects = bigEndian(trailer + 8, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || tableOffset >= size) return false;
    if (objects > (size - tableOffset) / offsetSize) return false;
    // libplist takes an object wherever its offset points, even inside the header or the tables.
    const std::size_t end = size;
    for (std::uint64_t i = 0; i < objects; ++i) {
        const std::uint64_t at = bigEndian(data + tableOffset + i * offsetSize, offsetSize);
        if (at >= end) continue;
        const unsigned marker = data[at];
        const unsigned type = marker >> 4;
        if (type != 0x5 && type != 0x6) continue; // ASCII or UTF-16 text
        std::uint64_t count = marker & 0x0f;
        std::uint64_t start = at + 1;
        if (count == 0x0f) {
            if (start >= end || (data[start] >> 4) != 0x1) continue;
            const std::size_t width = std::size_t(1) << (data[start] & 0x0f);
            if (width > 8 || start + 1 + width > end) continue;
            count = bigEndian(data + start + 1, width);
            start += 1 + width;
        }
        const std::uint64_t unit = type == 0x6 ? 2 : 1;
        if (count > (end - start) / unit) continue;
        for (std::uint64_t k = 0; k < count; ++k) {
            const unsigned char* c = data + start + k * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0)) return true;
        }
    }
    return false;
}

// The most nodes a binary property list may expand to. libplist copies an object once for every reference
// to it, so a few kilobytes of arrays that each name the next one twice would unfold into billions.
constexpr std::uint64_t kMaxPropertyListNodes = std::uint64_t(1) << 22;

// Why a binary property list's object graph cannot be handed to libplist, or nothing. libplist reads nested
// arrays, sets and dicts by recursion, so a deep enough chain overflows the stack before any limit of ours
// could be applied to its result. The object table is therefore walked here first, without recursion: the
// nesting below the top object must stay within kMaxPropertyListDepth, the graph must hold no cycle and
// unfold into at most kMaxPropertyListNodes nodes. Each object is visited once, so the walk costs what the
// table holds. What the walk cannot read (an offset or reference out of range) is left for libplist to
// refuse.
std::optional<std::string> binaryPropertyListGraphRefusal(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 8 + 32) return std::nullopt;
    const unsigned char* trailer = data + size - 32;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t objects = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || tableOffset >= size)
        return std::nullopt;
    if (objects > (size - tableOffset) / offsetSize || top >= objects) return std::nullopt;

    // The references of a container object, as the start of their run and their count (both zero for
    // anything else or for what cannot be read).
    auto children = [&](std::uint64_t index) -> std::pair<std::uint64_t, std::uint64_t> {
        const std::uint64_t at = bigEndian(data + tableOffset + index * offsetSize, offsetSize);
        if (at >= size) return {0, 0};
        const unsigned marker = data[at];
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) return {0, 0}; // array, set, dict
        std::uint64_t count = marker & 0x0f;
        std::uint64_t start = at + 1;
        if (count == 0x0f) {
            if (start >= size || (data[start] >> 4) != 0x1) return {0, 0};
            const std::size_t width = std::size_t(1) << (data[start] & 0x0f);
            if (width > 8 || start + 1 + width > size) return {0, 0};
            count = bigEndian(data + start + 1, width);
            start += 1 + width;
        }
        if (type == 0xD) {
            if (count > std::numeric_limits<std::uint64_t>::max() / 2) return {0, 0};
            count *= 2; // the keys' references, then the values'
        }
        if (count > (size - start) / refSize) return {0, 0};
        return {start, count};
    };

    enum : std::uint8_t { unseen, open, done };
    std::vector<std::uint8_t> state(objects, unseen);
    std::vector<std::uint64_t> nodes(objects, 0); // what a finished object unfolds into, capped
    struct Frame {
        std::uint64_t index, refs, count, next, nodes;
    };
    std::vector<Frame> path;
    auto enter = [&](std::uint64_t index) {
        auto [refs, count] = children(index);
        state[index] = open;
        path.push_back({index, refs, count, 0, 1});
    };
    enter(top);
    while (!path.empty()) {
        if (path.size() > std::size_t(kMaxPropertyListDepth))
            return "nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels";
        Frame& frame = path.back();
        if (frame.next < frame.count) {
            const std::uint64_t child = bigEndian(data + frame.refs + frame.next * refSize, refSize);
            ++frame.next;
            if (child >= objects) continue;
            if (state[child] == open) return std::string("an object holds itself");
            if (state[child] == done) {
                frame.nodes = std::min(kMaxPropertyListNodes + 1, frame.nodes + nodes[child]);
                continue;
            }
            enter(child);
            continue;
        }
        const std::uint64_t index = frame.index, count = frame.nodes;
        path.pop_back();
        state[index] = done;
        nodes[index] = count;
        if (count > kMaxPropertyListNodes)
            return "unfolds into more than " + std::to_string(kMaxPropertyListNodes) + " objects";
        if (!path.empty()) path.back().nodes = std::min(kMaxPropertyListNodes + 1, path.back().nodes + count);
    }
    return std::nullopt;
}

// True when no array or dict of an XML property list nests deeper than kMaxPropertyListDepth.
bool xmlPropertyListDepthWithin(std::string_view text) {
    int depth = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        std::string_view rest = text.substr(i + 1);
        bool closing = !rest.empty() && rest[0] == '/';
        if (closing) rest.remove_prefix(1);
        std::size_t nameLength = 0;
        if (rest.substr(0, 5) == "array")
            nameLength = 5;
        else if (rest.substr(0, 4) == "dict")
            nameLength = 4;
        else
            continue;
        std::size_t close = rest.find('>', nameLength);
        if (close == std::string_view::npos) break;
        if (close > 0 && rest[close - 1] == '/') continue; // <array/>
        if (closing) {
            if (depth > 0) --depth;
        } else if (++depth > kMaxPropertyListDepth) {
            return false;
        }
    }
    return true;
}

std::string text(plist_t node) {
    std::uint64_t length = 0;
    const char* p = plist_get_string_ptr(node, &length);
    if (!p) return {};
    if (std::memchr(p, 0, length)) throw Refused("a string holds a NUL character");
    return std::string(p, length);
}

// The seconds of a date node as libplist stores them. libplist hands them out only as a 32-bit count
// (converted without a range check), so they are read from the node's binary form, where a date is the
// marker 0x33 and a big-endian double.
std::optional<double> dateSeconds(plist_t node) {
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bin, &length);
    std::optional<double> seconds;
    const auto* data = reinterpret_cast<const unsigned char*>(bin);
    if (bin && length >= 8 + 32) {
        const unsigned char* trailer = data + length - 32;
        const std::size_t offsetSize = trailer[6];
        const std::uint64_t top = bigEndian(trailer + 16, 8);
        const std::uint64_t table = bigEndian(trailer + 24, 8);
        if (offsetSize >= 1 && offsetSize <= 8 && table + (top + 1) * offsetSize <= length - 32) {
            const std::uint64_t at = bigEndian(data + table + top * offsetSize, offsetSize);
            if (at + 9 <= length && data[at] == 0x33) {
                const std::uint64_t bits = bigEndian(data + at + 1, 8);
                double value;
                std::memcpy(&value, &bits, sizeof value);
                seconds = value;
            }
        }
    }
    std::free(bin);
    return seconds;
}

// libplist dates count from 2001-01-01 (the Apple epoch) in seconds and microseconds, the seconds as a
// 32-bit number: a date outside that range cannot be read.
Value fromNode(plist_t node, int depth) {
    if (depth > kMaxPropertyListDepth)
        throw Refused("nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(std::int64_t(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
        return Value(text(node));
    case PLIST_DATE: {
        std::optional<double> seconds = dateSeconds(node);
        if (!seconds || !(*seconds >= std::numeric_limits<int32_t>::min() &&
                          *seconds < double(std::numeric_limits<int32_t>::max()) + 1.0))
            throw Refused("a date lies outside the representable range");
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date{double(sec) + double(usec) / 1e6});
    }
    case PLIST_DATA: {
        char* d = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &d, &len);
        Bytes b(reinterpret_cast<uint8_t*>(d), reinterpret_cast<uint8_t*>(d) + len);
        std::free(d);
        return Value(std::move(b));
    }
    case PLIST_ARRAY: {
        ValueList list;
        list.reserve(plist_array_get_size(node));
        // Walked with an iterator: libplist finds an item by its index by counting from the first one in
        // the arrays its binary reader builds, which would make a long array cost its length squared.
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        while (true) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            try {
                list.push_back(fromNode(item, depth + 1));
            } catch (...) {
                std::free(it);
                throw;
            }
        }
        std::free(it);
        return Value(std::move(list));
    }
    case PLIST_DICT: {
        ValueDict dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (true) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!key) break;
            std::string name(key);
            std::free(key);
            try {
                dict.emplace(std::move(name), fromNode(item, depth + 1));
            } catch (...) {
                std::free(it);
                throw;
            }
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default:
        return Value();
    }
}

// Throws Refused for what a property list cannot hold; the nodes made so far are freed.
plist_t toNode(const Value& v, int depth) {
    if (depth > kMaxPropertyListDepth)
        throw Refused("nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels");
    return std::visit(
        [depth](const auto& x) -> plist_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, bool>) {
                return plist_new_bool(x ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return plist_new_uint(uint64_t(x));
            } else if constexpr (std::is_same_v<T, double>) {
                return plist_new_real(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return plist_new_string(x.c_str());
            } else if constexpr (std::is_same_v<T, Date>) {
                double whole = std::floor(x.secondsSinceReferenceDate);
                if (!(whole >= std::numeric_limits<int32_t>::min() &&
                      whole <= std::numeric_limits<int32_t>::max()))
                    throw Refused("a date lies outside the representable range");
                return plist_new_date(int32_t(whole), int32_t((x.secondsSinceReferenceDate - whole) * 1e6));
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return plist_new_data(reinterpret_cast<const char*>(x.data()), x.size());
            } else if constexpr (std::is_same_v<T, ValueList>) {
                plist_t a = plist_new_array();
                try {
                    for (const Value& e : x)
                        if (plist_t n = toNode(e, depth + 1)) plist_array_append_item(a, n);
                } catch (...) {
                    plist_free(a);
                    throw;
                }
                return a;
            } else {
                plist_t d = plist_new_dict();
                try {
                    for (const auto& [k, e] : x)
                        if (plist_t n = toNode(e, depth + 1)) plist_dict_set_item(d, k.c_str(), n);
                } catch (...) {
                    plist_free(d);
                    throw;
                }
                return d;
            }
        },
        v.storage);
}

} // namespace

std::optional<Value> parsePropertyList(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00") {
        if (binaryPropertyListHasNul(bytes)) {
            ORV_LOG_ERROR("Refusing a property list: a string holds a NUL character");
            return std::nullopt;
        }
        if (auto reason = binaryPropertyListGraphRefusal(bytes)) {
            ORV_LOG_ERROR("Refusing a property list: " + *reason);
            return std::nullopt;
        }
        plist_from_bin(bytes.data(), uint32_t(bytes.size()), &root);
    } else {
        if (!xmlPropertyListDepthWithin(bytes)) {
            ORV_LOG_ERROR("Refusing a property list nested deeper than " +
                          std::to_string(kMaxPropertyListDepth) + " levels");
            return std::nullopt;
        }
        plist_from_xml(bytes.data(), uint32_t(bytes.size()), &root);
    }
    if (!root) return std::nullopt;
    std::optional<Value> v;
    try {
        v = fromNode(root, 1);
    } catch (const Refused& e) {
        ORV_LOG_ERROR(std::string("Refusing a property list: ") + e.what());
    }
    plist_free(root);
    return v;
}

std::optional<Value> readPropertyListFile(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parsePropertyList(*bytes);
}

std::string propertyListXml(const Value& value) {
    plist_t node = toNode(value, 1);
    if (!node) node = plist_new_dict();
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(node, &xml, &len);
    std::string out(xml ? xml : "", len);
    std::free(xml);
    plist_free(node);
    return out;
}

std::string propertyListBinary(const Value& value) {
    plist_t node = toNode(value, 1);
    if (!node) node = plist_new_dict();
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(node, &bin, &len);
    std::string out(bin ? bin : "", bin ? len : 0);
    std::free(bin);
    plist_free(node);
    return out;
}

bool writePropertyListFile(const std::filesystem::path& path, const Value& value, FileAccess access) {
    std::string xml;
    try {
        xml = propertyListXml(value);
    } catch (const std::runtime_error& e) {
        ORV_LOG_ERROR("Could not write " + path.string() + ": " + e.what());
        return false;
    }
    return writeFileAtomically(path, xml, access);
}

} // namespace orvella
