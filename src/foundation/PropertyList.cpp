#include "foundation/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <plist/plist.h>

#include "foundation/FileUtil.h"

namespace orvella {

namespace {

// libplist dates count from 2001-01-01 (the Apple epoch) in seconds and microseconds.
Value fromNode(plist_t node) {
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
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        Value v(std::string(s ? s : ""));
        std::free(s);
        return v;
    }
    case PLIST_DATE: {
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
        uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            list.push_back(fromNode(plist_array_get_item(node, i)));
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
            dict.emplace(key, fromNode(item));
            std::free(key);
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default:
        return Value();
    }
}

plist_t toNode(const Value& v) {
    return std::visit(
        [](const auto& x) -> plist_t {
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
                return plist_new_date(int32_t(whole), int32_t((x.secondsSinceReferenceDate - whole) * 1e6));
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return plist_new_data(reinterpret_cast<const char*>(x.data()), x.size());
            } else if constexpr (std::is_same_v<T, ValueList>) {
                plist_t a = plist_new_array();
                for (const Value& e : x)
                    if (plist_t n = toNode(e)) plist_array_append_item(a, n);
                return a;
            } else {
                plist_t d = plist_new_dict();
                for (const auto& [k, e] : x)
                    if (plist_t n = toNode(e)) plist_dict_set_item(d, k.c_str(), n);
                return d;
            }
        },
        v.storage);
}

} // namespace

std::optional<Value> parsePropertyList(std::string_view bytes) {
    plist_t root = nullptr;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00")
        plist_from_bin(bytes.data(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.data(), uint32_t(bytes.size()), &root);
    if (!root) return std::nullopt;
    Value v = fromNode(root);
    plist_free(root);
    return v;
}

std::optional<Value> readPropertyListFile(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return std::nullopt;
    return parsePropertyList(*bytes);
}

std::string propertyListXml(const Value& value) {
    plist_t node = toNode(value);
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
    plist_t node = toNode(value);
    if (!node) node = plist_new_dict();
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(node, &bin, &len);
    std::string out(bin ? bin : "", bin ? len : 0);
    std::free(bin);
    plist_free(node);
    return out;
}

bool writePropertyListFile(const std::filesystem::path& path, const Value& value) {
    return writeFileAtomically(path, propertyListXml(value));
}

} // namespace orvella
