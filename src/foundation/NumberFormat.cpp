#include "foundation/NumberFormat.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h> // NOLINT(modernize-deprecated-headers): newlocale and locale_t are POSIX, declared here
#include <memory>
#include <mutex>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace orvella {

namespace {

struct SharedFormatter {
    std::mutex lock;
    std::unique_ptr<icu::NumberFormat> format;

    SharedFormatter() {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(icu::NumberFormat::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status) || !format) {
            status = U_ZERO_ERROR;
            format.reset(icu::NumberFormat::createInstance(icu::Locale::getRoot(), status));
        }
        format->setMaximumFractionDigits(6);
        format->setMinimumFractionDigits(0);
        format->setGroupingUsed(true);
    }
};

SharedFormatter& sharedFormatter() {
    static SharedFormatter instance;
    return instance;
}

locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

std::string formatSharedNumber(double value) {
    auto& shared = sharedFormatter();
    icu::UnicodeString text;
    {
        std::lock_guard guard(shared.lock);
        shared.format->format(value, text);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> parseDoubleC(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    double v = strtod_l(s.c_str(), &end, cLocale());
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> parseFloatC(std::string_view text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    float v = strtof_l(s.c_str(), &end, cLocale());
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

} // namespace orvella
