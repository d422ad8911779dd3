#pragma once
// A locale-aware decimal number formatter (ICU), shaped like the platform formatter the screens use:
// style, fraction, integer and significant digits, grouping, and the locale fixed when it is made.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Locale.h"
#include "foundation/TextAttributes.h"
#include "foundation/Value.h"

namespace orvella {

class NumberFormatter {
public:
    // `none`: whole numbers without grouping (unless fraction digits are asked for); `decimal`: up to 3
    // fraction digits with grouping, as the locale writes them.
    enum class Style { none, decimal };

    // The current locale (taken now), style none.
    NumberFormatter();
    explicit NumberFormatter(Style style, std::optional<Locale> locale = Locale::autoupdatingCurrent());
    NumberFormatter(const NumberFormatter& other);
    NumberFormatter& operator=(const NumberFormatter& other);
    virtual ~NumberFormatter();

    // Current locale, decimal style, at most n fraction digits, significant digits off, grouping on.
    static NumberFormatter withDecimalPlaces(int n);
    // Current locale, decimal style, at most n significant digits, grouping on.
    static NumberFormatter withSignificantDigits(int n);

    // The locale is resolved when it is set: an auto-updating locale is fixed to the current one then.
    // Nothing gives the neutral (root) locale.
    void setLocale(std::optional<Locale> locale);
    const std::string& localeIdentifier() const { return localeId_; }

    void setMinimumIntegerDigits(int n);
    void setMinimumFractionDigits(int n);
    void setMaximumFractionDigits(int n);
    void setUsesSignificantDigits(bool on);
    void setMinimumSignificantDigits(int n);
    void setMaximumSignificantDigits(int n);
    void setUsesGroupingSeparator(bool on);
    void setPlusSign(const std::string& sign);

    int minimumFractionDigits() const { return minFraction_; }
    int maximumFractionDigits() const { return maxFraction_; }
    int maximumSignificantDigits() const { return maxSignificant_; }
    bool usesSignificantDigits() const { return significant_; }

    // The formatter's own text of a number; nothing when it cannot write it.
    std::optional<std::string> platformString(double x) const;

    // The text of a value: numbers (integers and doubles) are formatted, other values give nothing.
    virtual std::optional<std::string> stringForObjectValue(const Value& value) const;
    virtual std::optional<AttributedString>
    attributedStringForObjectValue(const Value& value, const std::optional<TextAttributes>& attributes) const;

    std::optional<std::string> string(double x) const { return stringForObjectValue(Value(x)); }

private:
    void rebuild();

    Style style_;
    std::string localeId_;
    int minInteger_ = 1;
    int minFraction_ = 0;
    int maxFraction_ = 0;
    bool significant_ = false;
    int minSignificant_ = 1;
    int maxSignificant_ = 6;
    bool grouping_ = false;
    std::optional<std::string> plusSign_;

    mutable std::mutex lock_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The number held by a value, when it is one (an integer or a double); booleans and texts are not.
std::optional<double> formattableNumber(const Value& value);

// At least two integer digits, in the current locale. Made once per locale and kept for the whole run.
const NumberFormatter& twoDigitFormatter();
// At least two integer digits and one fraction digit, in the current locale; made once per locale.
const NumberFormatter& secondsFormatter();

} // namespace orvella
