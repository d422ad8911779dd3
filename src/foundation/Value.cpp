#include "foundation/Value.h"

namespace orvella {

std::optional<bool> Value::asBool() const {
    if (auto p = std::get_if<bool>(&storage)) return *p;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInt() const {
    if (auto p = std::get_if<std::int64_t>(&storage)) return *p;
    return std::nullopt;
}

std::optional<std::string> Value::asString() const {
    if (auto p = std::get_if<std::string>(&storage)) return *p;
    return std::nullopt;
}

std::optional<Date> Value::asDate() const {
    if (auto p = std::get_if<Date>(&storage)) return *p;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const {
    if (auto p = std::get_if<double>(&storage)) return *p;
    if (auto p = std::get_if<std::int64_t>(&storage)) return double(*p);
    return std::nullopt;
}

const Value* Value::find(const std::string& key) const {
    auto d = dict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

} // namespace orvella
