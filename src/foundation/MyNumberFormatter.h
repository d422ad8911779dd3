#pragma once
// The number formatter of the information screens: very large numbers in scientific notation
// ("1.5 × 10^13"), large ones with scale words ("2.5 million"), everything else as the underlying
// formatter writes it.

#include <functional>
#include <optional>
#include <string>

#include "foundation/NumberFormatter.h"

namespace orvella {

class MyNumberFormatter : public NumberFormatter {
public:
    using NumberFormatter::NumberFormatter;
    MyNumberFormatter() = default;
    explicit MyNumberFormatter(const NumberFormatter& base) : NumberFormatter(base) {}

    // From this absolute value on, numbers are written in scientific notation.
    double scientificNotationThreshold = 1e13;
    // Whether numbers below the scientific threshold use scale words.
    bool wordy = true;
    // From this absolute value on, scale words are used.
    double wordyThreshold = 1e6;

    // Infinities and not-a-number as the underlying formatter writes them ("∞", "-∞", "NaN").
    std::optional<std::string> stringForObjectValue(const Value& value) const override;
    std::optional<AttributedString>
    attributedStringForObjectValue(const Value& value,
                                   const std::optional<TextAttributes>& attributes) const override;

    // Mantissa, " × 10^" and the exponent in plain digits; for an infinity, not-a-number or zero (no
    // exponent) the underlying formatter's text alone.
    virtual std::string scientificString(double x) const;
    // x divided by the largest scale it strictly exceeds, a blank and the translated scale word.
    virtual std::string wordyString(double x) const;
    // As scientificString, with the exponent raised: half the font size, lifted by half the font size.
    // The same exceptions.
    virtual AttributedString scientificAttributedString(const std::optional<TextAttributes>& attributes,
                                                        double x) const;

    // Translates the scale words ("million", "billion", "trillion"). Starts as the shared text lookup;
    // the application may install another.
    static std::function<std::string(const std::string&)> translate;
    static constexpr const char* timesSymbol = "\u00d7";
};

} // namespace orvella
