#pragma once
// Locales for number formatting and unit choice, as ICU identifiers ("en_US", "de_DE", "pt-BR").

#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// A locale a formatter is given: either a fixed identifier or the auto-updating current locale, which
// resolves to whatever `currentLocaleIdentifier()` answers at the time of use.
class Locale {
public:
    static Locale autoupdatingCurrent() { return Locale(std::nullopt); }
    static Locale withIdentifier(std::string identifier) { return Locale(std::move(identifier)); }

    bool isAutoupdating() const { return !identifier_; }
    // The identifier in force now.
    std::string identifier() const;

    friend bool operator==(const Locale&, const Locale&) = default;

private:
    explicit Locale(std::optional<std::string> id) : identifier_(std::move(id)) {}
    std::optional<std::string> identifier_;
};

// The user's locale: the one set with setCurrentLocaleIdentifier, else ICU's default locale (taken from
// LC_ALL, LC_NUMERIC or LANG).
std::string currentLocaleIdentifier();
// Replaces the user's locale (the application's language settings and tests); nothing returns to the
// environment's locale.
void setCurrentLocaleIdentifier(std::optional<std::string> identifier);

// The locale that the localisation layer hands to formatters of large numbers; absent until the
// localisation is set up.
std::optional<Locale> localisationLocale();
void setLocalisationLocale(std::optional<Locale> locale);

// The identifier with its language in lower case, a four-letter script in title case and a region in
// upper case; separators ("-" or "_") are kept as written, blanks around it are dropped.
std::string canonicalLocaleIdentifier(std::string_view identifier);

// Whether the locale measures in metric units (every locale but those of the United States, Liberia and
// Myanmar, as ICU's locale data says). The C/POSIX locale ("en_US_POSIX") counts as metric.
bool localeUsesMetricSystem(const std::string& identifier);

} // namespace orvella
