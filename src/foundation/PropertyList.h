#pragma once
// Property lists (XML or binary) to and from untyped values, through libplist.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace orvella {

// Decodes an XML or binary property list; nothing when it does not parse.
std::optional<Value> parsePropertyList(std::string_view bytes);
std::optional<Value> readPropertyListFile(const std::filesystem::path& path);

// Encodes a value as an XML property list. Null values inside lists and dictionaries are left out.
std::string propertyListXml(const Value& value);
// Encodes a value as a binary property list ("bplist00").
std::string propertyListBinary(const Value& value);
bool writePropertyListFile(const std::filesystem::path& path, const Value& value);

} // namespace orvella
