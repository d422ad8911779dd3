#pragma once
// Field readers for records decoded from JSON objects (nlohmann::json or nlohmann::ordered_json).
// An absent key and a JSON null both count as absent; a value of the wrong type throws DecodingError
// with a message that names the record and the key.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/DecodingError.h"

namespace orvella::jsonfields {

template <typename Json> const Json* present(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] inline void wrongType(const char* record, const char* key, const char* expected) {
    throw DecodingError(std::string(record) + ": \"" + key + "\" is not " + expected);
}

[[noreturn]] inline void missing(const char* record, const char* key) {
    throw DecodingError(std::string(record) + ": \"" + key + "\" is missing");
}

template <typename Json>
std::optional<double> optionalDouble(const Json& o, const char* record, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(record, key, "a number");
    return v->template get<double>();
}

template <typename Json> std::optional<int> optionalInt(const Json& o, const char* record, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        auto i = v->template get<long long>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
    } else if (v->is_number_float()) {
        double d = v->template get<double>();
        if (std::trunc(d) == d && std::fabs(d) <= std::numeric_limits<int>::max()) return int(d);
    }
    wrongType(record, key, "an integer");
}

template <typename Json>
std::optional<std::string> optionalString(const Json& o, const char* record, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(record, key, "a string");
    return v->template get<std::string>();
}

template <typename Json> std::vector<double> doubleList(const Json& v, const char* record, const char* key) {
    if (!v.is_array()) wrongType(record, key, "a list of numbers");
    std::vector<double> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_number()) wrongType(record, key, "a list of numbers");
        out.push_back(e.template get<double>());
    }
    return out;
}

template <typename Json>
std::optional<std::vector<double>> optionalDoubleList(const Json& o, const char* record, const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    return doubleList(*v, record, key);
}

template <typename Json>
std::vector<std::vector<double>> doubleLists(const Json& v, const char* record, const char* key) {
    if (!v.is_array()) wrongType(record, key, "a list of lists of numbers");
    std::vector<std::vector<double>> out;
    out.reserve(v.size());
    for (const auto& e : v)
        out.push_back(doubleList(e, record, key));
    return out;
}

template <typename Json>
std::optional<std::vector<std::vector<double>>> optionalDoubleLists(const Json& o, const char* record,
                                                                    const char* key) {
    const Json* v = present(o, key);
    if (!v) return std::nullopt;
    return doubleLists(*v, record, key);
}

template <typename Json> const Json& required(const Json& o, const char* record, const char* key) {
    const Json* v = present(o, key);
    if (!v) missing(record, key);
    return *v;
}

template <typename Json> double requiredDouble(const Json& o, const char* record, const char* key) {
    auto v = optionalDouble(o, record, key);
    if (!v) missing(record, key);
    return *v;
}

} // namespace orvella::jsonfields
