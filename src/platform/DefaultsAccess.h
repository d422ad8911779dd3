#pragma once
// Typed access to the defaults store. Each reader answers nothing (or the caller's default) when the key
// is missing or holds no number, so every caller applies its own default; a stored text is never read
// as a number, even when it spells one.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "platform/UserDefaults.h"

namespace orvella {

// The number under the key (booleans count as 0 and 1) converted to the type: a fraction is cut off for
// an integer, any number other than 0 is true.
std::optional<std::int64_t> userDefaultsInteger(const std::string& key);
std::optional<bool> userDefaultsBool(const std::string& key);
std::optional<double> userDefaultsDouble(const std::string& key);
std::optional<float> userDefaultsFloat(const std::string& key);

// Stores the value under the key; nothing (or a null value) removes the key.
void setUserDefaultsValue(const std::optional<Value>& value, const std::string& key);

// The stored number when it converts exactly to the type, else the default: 2.5 is not an integer, and
// only 0 and 1 are Booleans. A double converts to a float when it is finite and within the float range
// (rounding to the nearest float is accepted).
bool boolForKey(const std::string& key, bool defaultValue, UserDefaults& store = UserDefaults::standard());
std::int64_t intForKey(const std::string& key, std::int64_t defaultValue,
                       UserDefaults& store = UserDefaults::standard());
float floatForKey(const std::string& key, float defaultValue, UserDefaults& store = UserDefaults::standard());
double doubleForKey(const std::string& key, double defaultValue,
                    UserDefaults& store = UserDefaults::standard());

} // namespace orvella
