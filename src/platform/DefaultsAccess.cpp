#include "platform/DefaultsAccess.h"

#include <cmath>
#include <limits>

namespace orvella {

namespace {

// The stored number, with booleans as 0 and 1; integers are kept apart so they convert exactly.
struct StoredNumber {
    std::optional<std::int64_t> integer;
    double value = 0;
};

std::optional<StoredNumber> storedNumber(const std::string& key, UserDefaults& store) {
    auto v = store.object(key);
    if (!v) return std::nullopt;
    if (auto b = std::get_if<bool>(&v->storage)) return StoredNumber{*b ? 1 : 0, *b ? 1.0 : 0.0};
    if (auto i = std::get_if<std::int64_t>(&v->storage)) return StoredNumber{*i, double(*i)};
    if (auto d = std::get_if<double>(&v->storage)) return StoredNumber{std::nullopt, *d};
    return std::nullopt;
}

constexpr double kInt64Limit = 9223372036854775808.0; // 2^63

} // namespace

std::optional<std::int64_t> userDefaultsInteger(const std::string& key) {
    auto n = storedNumber(key, UserDefaults::standard());
    if (!n) return std::nullopt;
    if (n->integer) return n->integer;
    double t = std::trunc(n->value);
    if (!(t >= -kInt64Limit && t < kInt64Limit)) return std::nullopt;
    return static_cast<std::int64_t>(t);
}

std::optional<bool> userDefaultsBool(const std::string& key) {
    auto n = storedNumber(key, UserDefaults::standard());
    if (!n) return std::nullopt;
    return n->integer ? *n->integer != 0 : n->value != 0;
}

std::optional<double> userDefaultsDouble(const std::string& key) {
    auto n = storedNumber(key, UserDefaults::standard());
    if (!n) return std::nullopt;
    return n->value;
}

std::optional<float> userDefaultsFloat(const std::string& key) {
    auto n = storedNumber(key, UserDefaults::standard());
    if (!n) return std::nullopt;
    return static_cast<float>(n->value);
}

void setUserDefaultsValue(const std::optional<Value>& value, const std::string& key) {
    if (!value || value->isNull())
        UserDefaults::standard().remove(key);
    else
        UserDefaults::standard().set(key, *value);
}

bool boolForKey(const std::string& key, bool defaultValue, UserDefaults& store) {
    auto n = storedNumber(key, store);
    if (!n) return defaultValue;
    if (n->integer) return *n->integer == 0 || *n->integer == 1 ? *n->integer == 1 : defaultValue;
    if (n->value == 0 || n->value == 1) return n->value == 1;
    return defaultValue;
}

std::int64_t intForKey(const std::string& key, std::int64_t defaultValue, UserDefaults& store) {
    auto n = storedNumber(key, store);
    if (!n) return defaultValue;
    if (n->integer) return *n->integer;
    if (n->value == std::trunc(n->value) && n->value >= -kInt64Limit && n->value < kInt64Limit)
        return static_cast<std::int64_t>(n->value);
    return defaultValue;
}

float floatForKey(const std::string& key, float defaultValue, UserDefaults& store) {
    auto n = storedNumber(key, store);
    if (!n) return defaultValue;
    if (n->integer) {
        auto f = static_cast<float>(*n->integer);
        return static_cast<double>(f) == static_cast<double>(*n->integer) && std::fabs(f) < 9.3e18f
                   ? f
                   : defaultValue;
    }
    if (std::isfinite(n->value) && std::fabs(n->value) <= std::numeric_limits<float>::max())
        return static_cast<float>(n->value);
    return defaultValue;
}

double doubleForKey(const std::string& key, double defaultValue, UserDefaults& store) {
    auto n = storedNumber(key, store);
    if (!n) return defaultValue;
    if (n->integer) {
        auto d = static_cast<double>(*n->integer);
        return d < kInt64Limit && static_cast<std::int64_t>(d) == *n->integer ? d : defaultValue;
    }
    return n->value;
}

} // namespace orvella
