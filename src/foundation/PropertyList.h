#pragma once
// Property lists (XML or binary) to and from untyped values, through libplist.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/FileUtil.h"
#include "foundation/Value.h"

namespace orvella {

// The deepest nesting of arrays and dicts a property list may have.
inline constexpr int kMaxPropertyListDepth = 512;

// Decodes an XML or binary property list; nothing (with the reason logged) when it does not parse, nests
// deeper than kMaxPropertyListDepth, holds a string or key with a NUL character or a date outside the
// 32-bit seconds that libplist counts.
std::optional<Value> parsePropertyList(std::string_view bytes);
std::optional<Value> readPropertyListFile(const std::filesystem::path& path);

// Encodes a value as an XML property list. Null values inside lists and dictionaries are left out.
// Throws std::runtime_error for a value nested deeper than kMaxPropertyListDepth or a date outside the
// representable range.
std::string propertyListXml(const Value& value);
// Encodes a value as a binary property list ("bplist00"); throws as propertyListXml().
std::string propertyListBinary(const Value& value);
// False (logged) when the value cannot be encoded or the file cannot be written.
bool writePropertyListFile(const std::filesystem::path& path, const Value& value,
                           FileAccess access = FileAccess::shared);

} // namespace orvella
