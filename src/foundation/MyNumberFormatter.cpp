#include "foundation/MyNumberFormatter.h"

#include <array>
#include <cmath>
#include <utility>

#include "foundation/Localization.h"

namespace orvella {

std::function<std::string(const std::string&)> MyNumberFormatter::translate = [](const std::string& word) {
    return localizedString(word);
};

namespace {

constexpr std::array<std::pair<double, const char*>, 3> kScales{
    {{1e6, "million"}, {1e9, "billion"}, {1e12, "trillion"}}};

std::string translated(const std::string& word) {
    return MyNumberFormatter::translate ? MyNumberFormatter::translate(word) : word;
}

} // namespace

std::optional<std::string> MyNumberFormatter::stringForObjectValue(const Value& value) const {
    auto x = formattableNumber(value);
    if (!x) return std::nullopt;
    // Infinities and not-a-number have no magnitude to scale: the underlying formatter writes them.
    if (!std::isfinite(*x)) return platformString(*x);
    if (std::fabs(*x) >= scientificNotationThreshold) return scientificString(*x);
    if (wordy && std::fabs(*x) >= wordyThreshold) return wordyString(*x);
    return platformString(*x);
}

std::optional<AttributedString>
MyNumberFormatter::attributedStringForObjectValue(const Value& value,
                                                  const std::optional<TextAttributes>& attributes) const {
    auto x = formattableNumber(value);
    if (!x) return std::nullopt;
    if (!std::isfinite(*x))
        return AttributedString(platformString(*x).value_or("-"), attributes.value_or(TextAttributes{}));
    if (std::fabs(*x) >= scientificNotationThreshold) return scientificAttributedString(attributes, *x);
    if (wordy && std::fabs(*x) >= wordyThreshold)
        return AttributedString(wordyString(*x), attributes.value_or(TextAttributes{}));
    return AttributedString(platformString(*x).value_or("-"));
}

std::string MyNumberFormatter::scientificString(double x) const {
    // Infinities, not-a-number and zero have no decimal exponent: the platform's own text.
    if (!std::isfinite(x) || x == 0) return platformString(x).value_or("-");
    double e = std::floor(std::log10(std::fabs(x)));
    std::string mantissa = platformString(x / std::pow(10.0, e)).value_or("-");
    return mantissa + " " + timesSymbol + " 10^" + std::to_string(static_cast<long long>(e));
}

std::string MyNumberFormatter::wordyString(double x) const {
    for (auto it = kScales.rbegin(); it != kScales.rend(); ++it) {
        if (std::fabs(x) > it->first)
            return platformString(x / it->first).value_or("-") + " " + translated(it->second);
    }
    return platformString(x).value_or("-");
}

AttributedString
MyNumberFormatter::scientificAttributedString(const std::optional<TextAttributes>& attributes,
                                              double x) const {
    TextAttributes base = attributes.value_or(TextAttributes{});
    if (!std::isfinite(x) || x == 0) return AttributedString(platformString(x).value_or("-"), base);
    double e = std::floor(std::log10(std::fabs(x)));
    std::string exponent = platformString(e).value_or("-");
    std::string mantissa = platformString(x / std::pow(10.0, e)).value_or("-");
    AttributedString out(mantissa + " " + timesSymbol + " 10", base);
    Font font = base.font.value_or(Font::system(12));
    TextAttributes raised = base;
    raised.font = font.withSize(font.pointSize / 2);
    raised.baselineOffset = font.pointSize / 2;
    out.append(exponent, raised);
    return out;
}

} // namespace orvella
