#pragma once
// An untyped value as a property list, a JSON document or the defaults store delivers it.
// Types are kept apart: a bool is not an integer, an integer is not a double, text is not a number.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvella {

// A point in time: seconds since 2001-01-01 00:00:00 UTC.
struct Date {
    double secondsSinceReferenceDate = 0;

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

struct Value;
using ValueList = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;
using Bytes = std::vector<std::uint8_t>;

struct Value {
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Date, Bytes,
                                 ValueList, ValueDict>;
    Storage storage;

    Value() = default;
    Value(bool b) : storage(b) {}
    Value(int i) : storage(std::int64_t(i)) {}
    Value(std::int64_t i) : storage(i) {}
    Value(std::uint64_t) = delete; // say what you mean: a u64 does not fit
    Value(double d) : storage(d) {}
    Value(const char* s) : storage(std::string(s)) {}
    Value(std::string s) : storage(std::move(s)) {}
    Value(Date d) : storage(d) {}
    Value(Bytes b) : storage(std::move(b)) {}
    Value(ValueList l) : storage(std::move(l)) {}
    Value(ValueDict d) : storage(std::move(d)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(storage); }
    bool isBool() const { return std::holds_alternative<bool>(storage); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(storage); }
    bool isDouble() const { return std::holds_alternative<double>(storage); }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return std::holds_alternative<std::string>(storage); }
    bool isDate() const { return std::holds_alternative<Date>(storage); }
    bool isData() const { return std::holds_alternative<Bytes>(storage); }
    bool isList() const { return std::holds_alternative<ValueList>(storage); }
    bool isDict() const { return std::holds_alternative<ValueDict>(storage); }

    // Exact-type accessors: nothing when the value holds another type.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInt() const;
    std::optional<std::string> asString() const;
    std::optional<Date> asDate() const;
    // A double, or an integer widened to a double (property lists and JSON store whole numbers as integers).
    std::optional<double> asNumber() const;

    const ValueList* list() const { return std::get_if<ValueList>(&storage); }
    const ValueDict* dict() const { return std::get_if<ValueDict>(&storage); }
    const Bytes* data() const { return std::get_if<Bytes>(&storage); }
    ValueList* list() { return std::get_if<ValueList>(&storage); }
    ValueDict* dict() { return std::get_if<ValueDict>(&storage); }

    // Member of a dictionary; nothing when this is no dictionary or the key is absent.
    const Value* find(const std::string& key) const;

    friend bool operator==(const Value&, const Value&) = default;
};

} // namespace orvella
