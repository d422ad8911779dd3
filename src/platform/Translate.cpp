#include "platform/Translate.h"

#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/PropertyList.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "platform/MeasurementSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {

constexpr const char* kStoredLanguageKey = "TranslateLanguage";

struct TranslateState {
    std::mutex lock;
    std::optional<StringTable> table;
    std::optional<StringTable> defaultTable;
    std::string translateLanguage = "en";
};

TranslateState& state() {
    static TranslateState s;
    return s;
}

std::optional<std::string> lookup(const std::string& key) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    if (s.table) {
        auto it = s.table->find(key);
        if (it != s.table->end()) return it->second;
    }
    if (s.defaultTable) {
        auto it = s.defaultTable->find(key);
        if (it != s.defaultTable->end()) return it->second;
    }
    return std::nullopt;
}

} // namespace

const std::vector<std::pair<std::string, std::string>>& Translate::languageAliases() {
    static const std::vector<std::pair<std::string, std::string>> aliases{
        {"zh-CN", "zh-Hans"}, {"zh-TW", "zh-Hant"}, {"zh-HK", "zh-Hant"},
        {"zh", "zh-Hans"},    {"zh-SG", "zh-Hans"}, {"zh-MO", "zh-Hant"},
    };
    return aliases;
}

const std::string& Translate::languageDidChange() {
    static const std::string name = "TranslateLanguageChanged";
    return name;
}

bool Translate::hasTableFor(const std::string& code) {
    return bundleResource("translate-" + code, "plist").has_value();
}

std::optional<StringTable> Translate::loadTable(const std::string& code) {
    auto path = bundleResource("translate-" + code, "plist");
    if (!path) return std::nullopt;
    auto value = readPropertyListFile(*path);
    if (!value || !value->dict()) return std::nullopt;
    StringTable table;
    for (const auto& [key, v] : *value->dict()) {
        auto text = v.asString();
        if (!text) return std::nullopt;
        table.emplace(key, *text);
    }
    return table;
}

std::string Translate::resolveLanguage(const std::string& requested) {
    std::string code = canonicalLocaleIdentifier(requested);
    while (true) {
        for (const auto& [from, to] : languageAliases()) {
            if (code == from) {
                code = to;
                break;
            }
        }
        if (hasTableFor(code)) return code;
        std::size_t cut = code.find_last_of("-_");
        if (cut != std::string::npos)
            code = code.substr(0, cut);
        else if (code != defaultLanguage)
            code = defaultLanguage;
        else
            return code; // no English table either: setup has already stopped the program in that case
    }
}

void Translate::setLanguage(const std::optional<std::string>& requested) {
    std::string code = resolveLanguage(requested ? *requested : AppInfo::currentLanguage());
    auto table = loadTable(code);
    {
        auto& s = state();
        std::lock_guard guard(s.lock);
        s.table = std::move(table);
        s.translateLanguage = code;
    }
    if (requested)
        UserDefaults::standard().set(kStoredLanguageKey, code);
    else
        UserDefaults::standard().remove(kStoredLanguageKey);
    broadcast();
}

void Translate::setup() {
    std::optional<std::string> stored = UserDefaults::standard().stringValue(kStoredLanguageKey);
    auto english = loadTable(defaultLanguage);
    if (!english) fatal("The English translation table translate-en.plist is missing or damaged");
    setDefaultTable(std::move(english));
    setTranslationLookup(lookup);
    MyNumberFormatter::translate = [](const std::string& word) { return orvella::localizedString(word); };
    MeasurementSettings::install();
    setLanguage(stored);
    setLocale(Locale::autoupdatingCurrent());
}

std::optional<std::string> Translate::translationOf(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    if (auto text = lookup(*key)) return text;
    return key;
}

std::string Translate::localizedString(const std::optional<std::string>& key) {
    return translationOf(key).value_or("<nil>");
}

std::vector<std::string> Translate::localizedStrings(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (const std::string& k : keys)
        out.push_back(localizedString(k));
    return out;
}

bool Translate::hasTranslationOf(const std::string& key) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.table && s.table->count(key) > 0;
}

std::optional<std::string> Translate::usingDictionary(const std::optional<StringTable>& variants,
                                                      const std::optional<std::string>& defaultValue) {
    if (!variants) return std::nullopt;
    for (const std::string& key : {translateLanguage(), language2(), std::string("default")}) {
        auto it = variants->find(key);
        if (it != variants->end()) return it->second;
    }
    return defaultValue;
}

std::optional<StringTable> Translate::table() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.table;
}

void Translate::setTable(std::optional<StringTable> table) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.table = std::move(table);
}

std::optional<StringTable> Translate::defaultTable() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.defaultTable;
}

void Translate::setDefaultTable(std::optional<StringTable> table) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.defaultTable = std::move(table);
}

std::string Translate::translateLanguage() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.translateLanguage;
}

void Translate::setTranslateLanguage(const std::string& code) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.translateLanguage = code;
}

std::string Translate::language2() {
    return translateLanguage().substr(0, 2);
}

std::optional<Locale> Translate::locale() {
    return localisationLocale();
}

void Translate::setLocale(std::optional<Locale> locale) {
    setLocalisationLocale(std::move(locale));
    broadcast();
}

void Translate::broadcast() {
    // Screens observe this; deliver it on the main queue even when the set-up queue changes the language.
    runOnMain([] { NotificationCenter::shared().post(languageDidChange()); });
}

} // namespace orvella
