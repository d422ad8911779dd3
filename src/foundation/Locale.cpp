#include "foundation/Locale.h"

#include <cctype>
#include <mutex>
#include <vector>

#include <unicode/locid.h>
#include <unicode/ulocdata.h>

namespace orvella {

namespace {

struct LocaleState {
    std::mutex lock;
    std::optional<std::string> current;
    std::optional<Locale> localisation;
};

LocaleState& state() {
    static LocaleState s;
    return s;
}

} // namespace

std::string Locale::identifier() const {
    return identifier_ ? *identifier_ : currentLocaleIdentifier();
}

std::string currentLocaleIdentifier() {
    {
        auto& s = state();
        std::lock_guard guard(s.lock);
        if (s.current) return *s.current;
    }
    return icu::Locale::getDefault().getName();
}

void setCurrentLocaleIdentifier(std::optional<std::string> identifier) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.current = std::move(identifier);
}

std::optional<Locale> localisationLocale() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.localisation;
}

void setLocalisationLocale(std::optional<Locale> locale) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.localisation = std::move(locale);
}

std::string canonicalLocaleIdentifier(std::string_view identifier) {
    while (!identifier.empty() && std::isspace(static_cast<unsigned char>(identifier.front())))
        identifier.remove_prefix(1);
    while (!identifier.empty() && std::isspace(static_cast<unsigned char>(identifier.back())))
        identifier.remove_suffix(1);
    std::string out;
    std::string part;
    int index = 0;
    auto flush = [&] {
        bool alpha = !part.empty();
        for (char c : part)
            alpha = alpha && std::isalpha(static_cast<unsigned char>(c));
        for (std::size_t i = 0; i < part.size(); ++i) {
            auto c = static_cast<unsigned char>(part[i]);
            if (index == 0)
                part[i] = char(std::tolower(c));
            else if (alpha && part.size() == 4)
                part[i] = char(i == 0 ? std::toupper(c) : std::tolower(c));
            else if (alpha && part.size() == 2)
                part[i] = char(std::toupper(c));
        }
        out += part;
        part.clear();
        ++index;
    };
    for (char c : identifier) {
        if (c == '-' || c == '_') {
            flush();
            out += c;
        } else {
            part += c;
        }
    }
    flush();
    return out;
}

bool localeUsesMetricSystem(const std::string& identifier) {
    // The C/POSIX locale says nothing about the user's country: metric, as in most of the world.
    if (identifier.empty() || identifier == "root" || identifier.find("POSIX") != std::string::npos)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    UMeasurementSystem system = ulocdata_getMeasurementSystem(identifier.c_str(), &status);
    if (U_FAILURE(status)) return true;
    return system != UMS_US;
}

} // namespace orvella
