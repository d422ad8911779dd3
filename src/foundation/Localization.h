#pragma once
// The text lookup every screen and formatter uses, and the filling of {KEY} placeholders.
//
// The lookup itself (language tables, fallback table) lives in the platform layer (platform/Translate.h),
// which installs it here at start-up. Until then a key translates as itself.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvella {

// Answers the text of a key in the current language (or the fallback table), nothing when neither holds it.
using TranslationLookup = std::function<std::optional<std::string>(const std::string& key)>;
void setTranslationLookup(TranslationLookup lookup);

// The key's text: the installed lookup's answer, else the key itself. An absent key gives "<nil>".
std::string localizedString(const std::optional<std::string>& key);
inline std::string localizedString(const char* key) {
    return localizedString(std::optional<std::string>(key));
}
// The same, but an absent key gives an absent result.
std::optional<std::string> translationOf(const std::optional<std::string>& key);
// The lookup applied to each key, order kept.
std::vector<std::string> localizedStrings(const std::vector<std::string>& keys);

// Replaces every "{KEY}" of the template by the value of KEY, or by "?" when the value is absent.
// Matching is literal and case-sensitive; a placeholder without an entry is left as it is. The template
// is read once from left to right, so inserted values are never searched again and the result does not
// depend on the order of the entries.
std::string fillPlaceholders(std::string_view text,
                             const std::map<std::string, std::optional<std::string>>& values);

} // namespace orvella
