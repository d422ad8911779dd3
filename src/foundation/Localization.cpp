#include "foundation/Localization.h"

#include <memory>
#include <mutex>

namespace orvella {

namespace {

struct LookupHolder {
    std::mutex lock;
    std::shared_ptr<const TranslationLookup> lookup;
};

LookupHolder& holder() {
    static LookupHolder h;
    return h;
}

std::shared_ptr<const TranslationLookup> currentLookup() {
    auto& h = holder();
    std::lock_guard guard(h.lock);
    return h.lookup;
}

} // namespace

void setTranslationLookup(TranslationLookup lookup) {
    auto& h = holder();
    std::lock_guard guard(h.lock);
    h.lookup = lookup ? std::make_shared<const TranslationLookup>(std::move(lookup)) : nullptr;
}

std::optional<std::string> translationOf(const std::optional<std::string>& key) {
    if (!key) return std::nullopt;
    if (auto lookup = currentLookup())
        if (auto text = (*lookup)(*key)) return text;
    return key;
}

std::string localizedString(const std::optional<std::string>& key) {
    return translationOf(key).value_or("<nil>");
}

std::vector<std::string> localizedStrings(const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (const std::string& k : keys)
        out.push_back(localizedString(k));
    return out;
}

std::string fillPlaceholders(std::string_view text,
                             const std::map<std::string, std::optional<std::string>>& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t close = text.find('}', i + 1);
            if (close != std::string_view::npos) {
                auto it = values.find(std::string(text.substr(i + 1, close - i - 1)));
                if (it != values.end()) {
                    out += it->second.value_or("?");
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace orvella
