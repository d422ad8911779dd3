#pragma once
// JSON documents to and from untyped values, through nlohmann-json.
// Whole numbers stay integers (64-bit exact), other numbers are doubles.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "foundation/Value.h"

namespace orvella {

std::optional<Value> parseJson(std::string_view text);
std::optional<Value> readJsonFile(const std::filesystem::path& path);

// Dates are written as seconds since the reference date and data as base64 text (JSON has neither).
std::string toJson(const Value& value, int indent = -1);

Value valueFromJson(const nlohmann::json& j);
nlohmann::json jsonFromValue(const Value& v);

std::string base64Encode(const Bytes& bytes);
std::optional<Bytes> base64Decode(std::string_view text);

} // namespace orvella
