#pragma once
// The interface language: per-language text tables ("translate-<code>.plist" in the resources), the
// English fallback table, the user's stored choice ("TranslateLanguage") and the broadcast
// "TranslateLanguageChanged" that makes open screens translate themselves again.
//
// Translate::setup installs the lookup behind orvella::localizedString (foundation/Localization.h), so
// every module translates through the free function.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Locale.h"
#include "foundation/Localization.h"

namespace orvella {

using StringTable = std::map<std::string, std::string>;

class Translate {
public:
    // Start-up: loads the English table (a missing or broken one stops the program), selects the stored
    // language or the device's, sets the formatting locale to the current locale and broadcasts. Also
    // installs the lookup behind localizedString and MyNumberFormatter::translate, and the reader of the
    // stored measurement system behind currentMeasurementSystem.
    static void setup();

    // Resolves and loads a language (nothing: the device's preferred language), stores the resolved
    // code under "TranslateLanguage" (removes it for nothing) and broadcasts.
    static void setLanguage(const std::optional<std::string>& code);

    // The code setLanguage would settle on: canonical form, Chinese aliases, then cut at the last "-" or
    // "_" until a table exists, finally "en".
    static std::string resolveLanguage(const std::string& code);
    static const std::vector<std::pair<std::string, std::string>>& languageAliases();

    // The lookup: current table, then the English table, then the key itself ("<nil>" for no key).
    static std::string localizedString(const std::optional<std::string>& key);
    static std::optional<std::string> translationOf(const std::optional<std::string>& key);
    static std::vector<std::string> localizedStrings(const std::vector<std::string>& keys);
    // Whether the current table (not the English one) holds the key.
    static bool hasTranslationOf(const std::string& key);

    // The variant for the current language code, else for its first two letters, else "default", else the
    // given default; nothing when there are no variants.
    static std::optional<std::string> usingDictionary(const std::optional<StringTable>& variants,
                                                      const std::optional<std::string>& defaultValue);

    static std::optional<StringTable> table();
    static void setTable(std::optional<StringTable> table);
    static std::optional<StringTable> defaultTable();
    static void setDefaultTable(std::optional<StringTable> table);
    static std::string translateLanguage();
    static void setTranslateLanguage(const std::string& code);
    static std::string language() { return translateLanguage(); }
    static std::string language2();
    static constexpr const char* defaultLanguage = "en";

    // The locale formatters of large numbers use; setting it broadcasts.
    static std::optional<Locale> locale();
    static void setLocale(std::optional<Locale> locale);

    // "TranslateLanguageChanged". Observers run on the main queue, whichever thread changes the language.
    static const std::string& languageDidChange();

    // The table of a language file, nothing when it is missing or not a dictionary of texts.
    static std::optional<StringTable> loadTable(const std::string& code);
    static bool hasTableFor(const std::string& code);

private:
    static void broadcast();
};

} // namespace orvella
