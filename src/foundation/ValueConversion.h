#pragma once
// Numbers from untyped values (property lists, JSON, text fields) with one set of rules. Text is parsed
// in the C locale whatever the user's locale: "." is the decimal separator, "0,5" is not a number.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace orvella {

// Text: trimmed of white space and line breaks, then parsed whole; numbers (booleans as 0 and 1): their
// value; nothing for anything else, for a null value and for text that does not parse.
std::optional<double> doubleFromAny(const Value& value);
std::optional<double> doubleFromAny(const std::optional<Value>& value);

// As doubleFromAny in single precision, but text is not trimmed (a blank before or after rejects it).
std::optional<float> floatFromAny(const Value& value);
std::optional<float> floatFromAny(const std::optional<Value>& value);

// The number at the start of a typed text: leading white space is skipped, the longest numeric beginning
// read (C locale) and the rest ignored ("2.5abc" is 2.5). Nothing when there is no text, no numeric
// beginning ("abc") or the number is not finite, so a typed coordinate that does not parse is an error
// for the caller rather than a silent 0.
std::optional<double> numberFromString(const std::optional<std::string>& text);

} // namespace orvella
