#pragma once
// JSON documents to and from untyped values, through nlohmann-json.
// Whole numbers stay integers (64-bit exact), other numbers are doubles.
// Parsing and the conversions are interruption points (foundation/Interruption.h): under an
// InterruptionScope they stop with WorkInterrupted between parts of a document once asked to.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "foundation/Value.h"

namespace orvella {

// The deepest nesting of arrays and objects a document may have. Conversions recurse once per level,
// so a deeper document (a few kilobytes of brackets can nest tens of thousands of levels) is refused
// rather than allowed to exhaust the stack.
inline constexpr int kMaxJsonDepth = 512;

// Walks a JSON text once, without parsing or recursion, and calls `visit(c)` for every character outside
// string literals: a string's opening quote is visited, its contents (escapes included) and its closing
// quote are not. Stops and answers false as soon as `visit` answers false; true otherwise.
template <typename Visit> bool scanJsonOutsideStrings(std::string_view text, Visit&& visit) {
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (!visit(c)) return false;
    }
    return true;
}

// True when no array or object in the text nests deeper than `maxDepth` (brackets inside strings do not
// count). Runs before parsing, in one pass without recursion.
bool jsonDepthWithin(std::string_view text, int maxDepth = kMaxJsonDepth);

// Parses a JSON document whose nesting stays within kMaxJsonDepth; a discarded value (is_discarded())
// when it does not parse or nests deeper, with the reason logged.
nlohmann::json parseJsonDocument(std::string_view text);

std::optional<Value> parseJson(std::string_view text);
std::optional<Value> readJsonFile(const std::filesystem::path& path);

// Dates are written as seconds since the reference date and data as base64 text (JSON has neither).
std::string toJson(const Value& value, int indent = -1);

// Both refuse values nested deeper than kMaxJsonDepth with std::runtime_error.
Value valueFromJson(const nlohmann::json& j);
nlohmann::json jsonFromValue(const Value& v);

std::string base64Encode(const Bytes& bytes);
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace orvella
