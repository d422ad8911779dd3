#include "foundation/NumberFormatter.h"

#include <cmath>
#include <map>

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace orvella {

struct NumberFormatter::Impl {
    std::unique_ptr<icu::DecimalFormat> format;
};

NumberFormatter::NumberFormatter() : NumberFormatter(Style::none) {}

NumberFormatter::NumberFormatter(Style style, std::optional<Locale> locale)
    : style_(style), impl_(std::make_unique<Impl>()) {
    if (style_ == Style::decimal) {
        maxFraction_ = 3;
        grouping_ = true;
    }
    localeId_ = locale ? locale->identifier() : std::string();
    rebuild();
}

NumberFormatter::NumberFormatter(const NumberFormatter& other)
    : style_(other.style_), localeId_(other.localeId_), minInteger_(other.minInteger_),
      minFraction_(other.minFraction_), maxFraction_(other.maxFraction_), significant_(other.significant_),
      minSignificant_(other.minSignificant_), maxSignificant_(other.maxSignificant_),
      grouping_(other.grouping_), plusSign_(other.plusSign_), impl_(std::make_unique<Impl>()) {
    rebuild();
}

NumberFormatter& NumberFormatter::operator=(const NumberFormatter& other) {
    if (this == &other) return *this;
    style_ = other.style_;
    localeId_ = other.localeId_;
    minInteger_ = other.minInteger_;
    minFraction_ = other.minFraction_;
    maxFraction_ = other.maxFraction_;
    significant_ = other.significant_;
    minSignificant_ = other.minSignificant_;
    maxSignificant_ = other.maxSignificant_;
    grouping_ = other.grouping_;
    plusSign_ = other.plusSign_;
    rebuild();
    return *this;
}

NumberFormatter::~NumberFormatter() = default;

NumberFormatter NumberFormatter::withDecimalPlaces(int n) {
    NumberFormatter f(Style::decimal);
    f.setMaximumFractionDigits(n);
    f.setUsesSignificantDigits(false);
    f.setUsesGroupingSeparator(true);
    return f;
}

NumberFormatter NumberFormatter::withSignificantDigits(int n) {
    NumberFormatter f(Style::decimal);
    f.setMaximumSignificantDigits(n);
    f.setUsesSignificantDigits(true);
    f.setUsesGroupingSeparator(true);
    return f;
}

void NumberFormatter::setLocale(std::optional<Locale> locale) {
    localeId_ = locale ? locale->identifier() : std::string();
    rebuild();
}

void NumberFormatter::setMinimumIntegerDigits(int n) {
    minInteger_ = n;
    rebuild();
}

void NumberFormatter::setMinimumFractionDigits(int n) {
    minFraction_ = n;
    if (maxFraction_ < n) maxFraction_ = n;
    rebuild();
}

void NumberFormatter::setMaximumFractionDigits(int n) {
    maxFraction_ = n;
    if (minFraction_ > n) minFraction_ = n;
    rebuild();
}

void NumberFormatter::setUsesSignificantDigits(bool on) {
    significant_ = on;
    rebuild();
}

void NumberFormatter::setMinimumSignificantDigits(int n) {
    minSignificant_ = n;
    if (maxSignificant_ < n) maxSignificant_ = n;
    rebuild();
}

void NumberFormatter::setMaximumSignificantDigits(int n) {
    maxSignificant_ = n;
    if (minSignificant_ > n) minSignificant_ = n;
    rebuild();
}

void NumberFormatter::setUsesGroupingSeparator(bool on) {
    grouping_ = on;
    rebuild();
}

void NumberFormatter::setPlusSign(const std::string& sign) {
    plusSign_ = sign;
    rebuild();
}

void NumberFormatter::rebuild() {
    std::lock_guard guard(lock_);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(localeId_.c_str());
    std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    auto* df = dynamic_cast<icu::DecimalFormat*>(nf.get());
    if (U_FAILURE(status) || !df) {
        impl_->format.reset();
        return;
    }
    static_cast<void>(nf.release()); // impl_->format owns it from here on, as df
    impl_->format.reset(df);
    df->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
    df->setGroupingUsed(static_cast<UBool>(grouping_));
    df->setMinimumIntegerDigits(minInteger_);
    df->setMaximumFractionDigits(maxFraction_);
    df->setMinimumFractionDigits(minFraction_);
    df->setSignificantDigitsUsed(static_cast<UBool>(significant_));
    if (significant_) {
        df->setMinimumSignificantDigits(minSignificant_);
        df->setMaximumSignificantDigits(maxSignificant_);
    }
    if (plusSign_) {
        icu::DecimalFormatSymbols symbols(*df->getDecimalFormatSymbols());
        symbols.setSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol,
                          icu::UnicodeString::fromUTF8(*plusSign_));
        df->setDecimalFormatSymbols(symbols);
    }
}

std::optional<std::string> NumberFormatter::platformString(double x) const {
    std::lock_guard guard(lock_);
    if (!impl_->format) return std::nullopt;
    icu::UnicodeString text;
    impl_->format->format(x, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> formattableNumber(const Value& value) {
    if (auto i = std::get_if<std::int64_t>(&value.storage)) return double(*i);
    if (auto d = std::get_if<double>(&value.storage)) return *d;
    return std::nullopt;
}

std::optional<std::string> NumberFormatter::stringForObjectValue(const Value& value) const {
    auto x = formattableNumber(value);
    if (!x) return std::nullopt;
    return platformString(*x);
}

std::optional<AttributedString>
NumberFormatter::attributedStringForObjectValue(const Value& value,
                                                const std::optional<TextAttributes>& attributes) const {
    auto text = stringForObjectValue(value);
    if (!text) return std::nullopt;
    return AttributedString(*text, attributes.value_or(TextAttributes{}));
}

namespace {

// One formatter per locale, made when the current locale is first seen, so a formatter keeps its locale
// for the whole run while a changed current locale still shows.
const NumberFormatter& sharedFormatter(int fractionDigits) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, NumberFormatter> made;
    std::string locale = currentLocaleIdentifier();
    std::lock_guard guard(lock);
    auto key = std::make_pair(locale, fractionDigits);
    auto it = made.find(key);
    if (it == made.end()) {
        NumberFormatter n(NumberFormatter::Style::none, Locale::withIdentifier(locale));
        n.setMinimumIntegerDigits(2);
        if (fractionDigits > 0) n.setMinimumFractionDigits(fractionDigits);
        it = made.emplace(key, n).first;
    }
    return it->second;
}

} // namespace

const NumberFormatter& twoDigitFormatter() {
    return sharedFormatter(0);
}

const NumberFormatter& secondsFormatter() {
    return sharedFormatter(1);
}

} // namespace orvella
