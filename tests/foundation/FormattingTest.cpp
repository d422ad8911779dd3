#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "foundation/Formatting.h"
#include "foundation/Locale.h"
#include "foundation/Localization.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/NumberFormatter.h"
#include "foundation/TextAttributes.h"

using namespace orvella;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Sets the user's locale (and the localisation locale) for one test.
class InLocale {
public:
    explicit InLocale(const std::string& id) {
        setCurrentLocaleIdentifier(id);
        setLocalisationLocale(Locale::autoupdatingCurrent());
    }
    ~InLocale() {
        setCurrentLocaleIdentifier(std::nullopt);
        setLocalisationLocale(std::nullopt);
    }
};

// Translates every key as "<key>" so tests see which words went through the lookup.
class MarkedLookup {
public:
    MarkedLookup() {
        setTranslationLookup([](const std::string& k) -> std::optional<std::string> {
            if (k == "retrograde") return "rückläufig";
            return std::nullopt;
        });
    }
    ~MarkedLookup() { setTranslationLookup(nullptr); }
};

} // namespace

TEST(NumberFormatter, EnglishAndGermanDigits) {
    struct Case {
        const char* locale;
        double x;
        const char* decimals2;
        const char* significant4;
    };
    const Case cases[] = {
        {"en_US", 1234567.891, "1,234,567.89", "1,235,000"},
        {"de_DE", 1234567.891, "1.234.567,89", "1.235.000"},
        {"en_US", -0.126, "-0.13", "-0.126"},
        {"de_DE", -0.126, "-0,13", "-0,126"},
        {"en_US", 2.5, "2.5", "2.5"},
        {"de_DE", 2.5, "2,5", "2,5"},
    };
    for (const Case& c : cases) {
        InLocale locale(c.locale);
        EXPECT_EQ(NumberFormatter::withDecimalPlaces(2).string(c.x), c.decimals2) << c.locale << " " << c.x;
        EXPECT_EQ(NumberFormatter::withSignificantDigits(4).string(c.x), c.significant4)
            << c.locale << " " << c.x;
    }
}

TEST(NumberFormatter, OnlyNumbersAreFormatted) {
    InLocale locale("en_US");
    NumberFormatter f = NumberFormatter::withDecimalPlaces(2);
    EXPECT_EQ(f.stringForObjectValue(Value(std::int64_t(7))), "7");
    EXPECT_EQ(f.stringForObjectValue(Value("12")), std::nullopt);
    EXPECT_EQ(f.stringForObjectValue(Value(true)), std::nullopt);
    EXPECT_EQ(f.stringForObjectValue(Value(Date{3})), std::nullopt);
}

TEST(NumberFormatter, FixedDecimals) {
    InLocale locale("en_US");
    EXPECT_EQ(fixedDecimalString(2, 5), "5.00");
    EXPECT_EQ(fixedDecimalString(2, -0.126), "-0.13");
    EXPECT_EQ(fixedDecimalString(2, 1.5), "1.50");
    InLocale german("de_DE");
    EXPECT_EQ(fixedDecimalString(2, 1234.5), "1.234,50");
}

TEST(MyNumberFormatter, ScientificWordyAndPlain) {
    InLocale locale("en_US");
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(4));
    EXPECT_EQ(f.string(1.5e13), "1.5 × 10^13");
    EXPECT_EQ(f.string(-2.5e14), "-2.5 × 10^14");
    EXPECT_EQ(f.string(2.5e6), "2.5 million");
    EXPECT_EQ(f.string(3e9), "3 billion");
    EXPECT_EQ(f.string(4.2e12), "4.2 trillion");
    EXPECT_EQ(f.string(1e6), "1,000,000"); // scales apply only strictly above
    EXPECT_EQ(f.string(999.5), "999.5");
    EXPECT_EQ(f.stringForObjectValue(Value("25000000")), std::nullopt);
    f.wordy = false;
    EXPECT_EQ(f.string(2.5e6), "2,500,000");
}

// Infinities and not-a-number have no decimal exponent (never an infinite exponent cast to an integer):
// every writer gives the underlying formatter's own text for them, and the scientific ones for zero,
// which has no exponent either.
TEST(MyNumberFormatter, InfinitiesAndNotANumberHaveNoExponent) {
    InLocale locale("en_US");
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(4));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    EXPECT_EQ(f.string(inf), "∞");
    EXPECT_EQ(f.string(-inf), "-∞");
    EXPECT_EQ(f.string(nan), "NaN");
    EXPECT_EQ(f.attributedStringForObjectValue(Value(-inf), std::nullopt)->string(), "-∞");
    EXPECT_EQ(f.scientificString(inf), "∞");
    EXPECT_EQ(f.scientificString(-inf), "-∞");
    EXPECT_EQ(f.scientificString(nan), "NaN");
    EXPECT_EQ(f.scientificString(0), "0");
    EXPECT_EQ(f.scientificAttributedString(std::nullopt, -inf).string(), "-∞");
    EXPECT_EQ(f.scientificAttributedString(std::nullopt, 0).string(), "0");
    f.scientificNotationThreshold = 0; // every number in scientific notation, zero too
    EXPECT_EQ(f.stringForObjectValue(Value(0.0)), "0");
    EXPECT_EQ(f.stringForObjectValue(Value(250.0)), "2.5 × 10^2");
}

TEST(MyNumberFormatter, ScaleWordsGoThroughTranslate) {
    InLocale locale("de_DE");
    auto saved = MyNumberFormatter::translate;
    MyNumberFormatter::translate = [](const std::string& w) { return w == "million" ? "Millionen" : w; };
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(3));
    EXPECT_EQ(f.string(2.5e6), "2,5 Millionen");
    MyNumberFormatter::translate = saved;
}

TEST(MyNumberFormatter, RaisedExponent) {
    InLocale locale("en_US");
    MyNumberFormatter f(NumberFormatter::withSignificantDigits(3));
    TextAttributes attrs;
    attrs.font = Font::named("Helvetica", 20);
    attrs.foregroundColor = Color::white();
    auto text = f.attributedStringForObjectValue(Value(3.2e15), attrs);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->runs.size(), 2u);
    EXPECT_EQ(text->runs[0].text, "3.2 × 10");
    EXPECT_EQ(text->runs[0].attributes, attrs);
    EXPECT_EQ(text->runs[1].text, "15");
    EXPECT_EQ(text->runs[1].attributes.font->pointSize, 10);
    EXPECT_EQ(text->runs[1].attributes.baselineOffset, 10);
    EXPECT_EQ(text->runs[1].attributes.foregroundColor, Color::white());

    // Without a font the system font of 12 points is halved.
    auto plain = f.attributedStringForObjectValue(Value(3.2e15), std::nullopt);
    EXPECT_EQ(plain->runs[1].attributes.font, Font::system(6));
    EXPECT_EQ(plain->runs[1].attributes.baselineOffset, 6);

    auto small = f.attributedStringForObjectValue(Value(12.5), attrs);
    EXPECT_EQ(small->string(), "12.5");
    EXPECT_TRUE(small->runs[0].attributes.empty());
}

TEST(Formatting, Angles) {
    InLocale locale("en_US");
    EXPECT_EQ(angleString(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(angleString(1.5 * kDeg, 3), "1.5°");
    EXPECT_EQ(angleString(1 * kDeg, 3), "60'"); // exactly one degree is not above one degree
    EXPECT_EQ(angleString(30.0 / 3600 * kDeg, 3), "30\"");
    EXPECT_EQ(angleString(-12.345678 * kDeg, 4), "-12.35°");
    EXPECT_EQ(latitudeString(-33.8688 * kDeg), "33.869° S");
    EXPECT_EQ(longitudeString(151.2093 * kDeg), "151.21° E");
    EXPECT_EQ(longitudeString(-0.1278 * kDeg), "7.668' W");
    InLocale german("de_DE");
    EXPECT_EQ(latitudeString(52.52 * kDeg), "52,52° N");
    EXPECT_EQ(angleString(1.5 * kDeg, 3), "1,5°");
}

TEST(Formatting, RightAscensionAndDeclination) {
    InLocale locale("en_US");
    EXPECT_EQ(raString(0), "00h 00m 00.0s");
    EXPECT_EQ(raString(-std::numbers::pi / 12), "23h 00m 00.0s");
    // Betelgeuse, J2000: 05h 55m 10.3s, +07° 24' 25".
    double ra = (5 + 55.0 / 60 + 10.3053 / 3600) * 15 * kDeg;
    double dec = (7 + 24.0 / 60 + 25.426 / 3600) * kDeg;
    EXPECT_EQ(raString(ra), "05h 55m 10.3s");
    EXPECT_EQ(decString(dec), "+07° 24' 25.4\"");
    EXPECT_EQ(decString(0), "-00° 00' 00.0\"");
    EXPECT_EQ(decString(std::numbers::pi), "+90° 00' 00.0\"");
    EXPECT_EQ(decString(-23.4392911 * kDeg), "-23° 26' 21.4\"");
    EXPECT_EQ(raString(NAN), "");
    EXPECT_EQ(decString(INFINITY), "");
    Vec3d v(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
    EXPECT_EQ(raDecString(v * 3.0), "05h 55m 10.3s  +07° 24' 25.4\"");
    InLocale german("de_DE");
    EXPECT_EQ(raString(ra), "05h 55m 10,3s");
}

// Seconds are written to the tenth; a rest that rounds up to 60.0 must be carried into the minute, and a
// minute of 60 into the degree or hour, never shown as 60.
TEST(Formatting, SexagesimalRoundingCarries) {
    InLocale locale("en_US");
    auto deg = [](double d, double m, double s) { return (d + m / 60 + s / 3600) * kDeg; };
    auto hours = [](double h, double m, double s) { return (h + m / 60 + s / 3600) * 15 * kDeg; };
    struct Case {
        const char* name;
        std::string (*format)(double);
        double radians;
        const char* text;
    };
    const Case cases[] = {
        {"dec carries into the degree", decString, deg(12, 59, 59.97), "+13° 00' 00.0\""},
        {"dec carries into the minute", decString, deg(24, 6, 59.96), "+24° 07' 00.0\""},
        {"negative dec", decString, -deg(0, 59, 59.98), "-01° 00' 00.0\""},
        {"negative dec, minute only", decString, -deg(5, 23, 59.99), "-05° 24' 00.0\""},
        {"dec carries up to the pole", decString, deg(89, 59, 59.99), "+90° 00' 00.0\""},
        {"dec just below the carry", decString, deg(12, 59, 59.94), "+12° 59' 59.9\""},
        {"ra carries into the hour", raString, hours(5, 59, 59.97), "06h 00m 00.0s"},
        {"ra carries into the minute", raString, hours(3, 47, 59.99), "03h 48m 00.0s"},
        {"ra carries past 24h", raString, hours(23, 59, 59.99), "00h 00m 00.0s"},
        {"negative ra wraps and carries", raString, -hours(0, 0, 0.01), "00h 00m 00.0s"},
        {"negative ra wraps", raString, -hours(0, 0, 30.02), "23h 59m 30.0s"},
        {"ra just below the carry", raString, hours(5, 59, 59.94), "05h 59m 59.9s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.radians), c.text) << c.name;
}

TEST(Formatting, LargeNumbers) {
    InLocale locale("en_US");
    EXPECT_EQ(largeNumberString(4, 2.5e9), "2.5 billion");
    EXPECT_EQ(largeNumberString(4, 1e6), "1,000,000");
    EXPECT_EQ(largeNumberString(4, 149597870.7), "149.6 million");
    EXPECT_EQ(largeNumberString(4, 12.3456), "12.35");
    EXPECT_EQ(largeNumberString(4, -5e9), "-5,000,000,000"); // negative numbers are never scaled
    InLocale german("de_DE");
    EXPECT_EQ(largeNumberString(4, 149597870.7), "149,6 million");
    EXPECT_EQ(largeNumberString(4, 1e6), "1.000.000");
}

TEST(Formatting, Durations) {
    InLocale locale("en_US");
    MarkedLookup lookup;
    EXPECT_EQ(durationString(365.256363004), "1y");
    EXPECT_EQ(durationString(1.5), " 1d 12h");
    EXPECT_EQ(durationString(-1.5), " 1d 12h (rückläufig)");
    EXPECT_EQ(durationString(0), "");
    EXPECT_EQ(durationString(365.25), " 365d 6h");
    EXPECT_EQ(durationString(730.6), "2y 2h 5m 40s");
    // Earth's Moon: sidereal month 27.321661 days.
    EXPECT_EQ(durationString(27.321661), " 27d 7h 43m 12s");
    EXPECT_EQ(durationString(INFINITY), "-");
    // Rounded seconds carry: 59.6 s make a minute, 59m 59.6s an hour, 23h 59m 59.7s a day.
    EXPECT_EQ(durationString(59.6 / 86400), " 1m");
    EXPECT_EQ(durationString(1 + 3599.6 / 86400), " 1d 1h");
    EXPECT_EQ(durationString(-(2 + 86399.7 / 86400)), " 3d (rückläufig)");
}

TEST(Formatting, CompassPoints) {
    const double pi = std::numbers::pi;
    EXPECT_EQ(compassPointName(0, true), "N");
    EXPECT_EQ(compassPointName(pi / 2, true), "E");
    EXPECT_EQ(compassPointName(2 * pi, true), "N");
    EXPECT_EQ(compassPointName(11.25 * kDeg, true), "NNE");
    EXPECT_EQ(compassPointName(-0.1, true), "N");
    EXPECT_EQ(compassPointName(-pi / 2, true), "W");
    EXPECT_EQ(compassPointName(2 * pi, false), "northern sky");
    EXPECT_EQ(compassPointName(225 * kDeg, false), "southwestern sky");
    EXPECT_EQ(compassPointName(std::nullopt, true), std::nullopt);
    EXPECT_EQ(compassPointName(NAN, true), std::nullopt);
    EXPECT_EQ(compassPointNames(true).size(), 16u);
    EXPECT_EQ(compassPointNames(false).size(), 8u);
}

TEST(Formatting, Temperatures) {
    InLocale locale("en_US");
    EXPECT_EQ(temperatureString(273.15), "273 K\n0 °C");
    EXPECT_EQ(temperatureString(5772), "5,770 K\n5,500 °C");
    InLocale german("de_DE");
    EXPECT_EQ(temperatureString(288.15), "288 K\n15 °C");
    EXPECT_EQ(temperatureString(77.36), "77,4 K\n-196 °C");
}

TEST(Localization, LookupHookAndPlaceholders) {
    EXPECT_EQ(localizedString(std::nullopt), "<nil>");
    EXPECT_EQ(translationOf(std::nullopt), std::nullopt);
    EXPECT_EQ(localizedString("Catalog"), "Catalog");

    EXPECT_EQ(fillPlaceholders("At {TIME} on {DATE}", {{"TIME", "21:00"}, {"DATE", std::nullopt}}),
              "At 21:00 on ?");
    EXPECT_EQ(fillPlaceholders("at {time}", {{"TIME", "21:00"}}), "at {time}");
    EXPECT_EQ(fillPlaceholders("{A}{B} {C}", {{"A", "{B}"}, {"B", "x"}}), "{B}x {C}");
    EXPECT_EQ(fillPlaceholders("{B}{A}", {{"A", "{B}"}, {"B", "{A}"}}), "{A}{B}");
    EXPECT_EQ(fillPlaceholders("{{A}} {", {{"A", "1"}}), "{1} {");
}

TEST(Locale, CanonicalIdentifiers) {
    EXPECT_EQ(canonicalLocaleIdentifier("pt-br"), "pt-BR");
    EXPECT_EQ(canonicalLocaleIdentifier("zh_CN"), "zh_CN");
    EXPECT_EQ(canonicalLocaleIdentifier("ZH-hant-tw"), "zh-Hant-TW");
    EXPECT_EQ(canonicalLocaleIdentifier(" en "), "en");
    EXPECT_EQ(canonicalLocaleIdentifier("es-419"), "es-419");
    EXPECT_TRUE(localeUsesMetricSystem("de_DE"));
    EXPECT_TRUE(localeUsesMetricSystem("en_GB"));
    EXPECT_FALSE(localeUsesMetricSystem("en_US"));
    EXPECT_TRUE(localeUsesMetricSystem("en_US_POSIX"));
}

TEST(Formatting, SignedMagnitudesJoinsAndSuperscripts) {
    EXPECT_EQ(signedMagnitudeString(-1.456), "-1.46");
    EXPECT_EQ(signedMagnitudeString(0.0), "+0.00");
    EXPECT_EQ(signedMagnitudeString(std::nan("")), "-");
    EXPECT_EQ(joinStrings({"M 31", "NGC 224"}, ", "), "M 31, NGC 224");
    EXPECT_EQ(joinStrings({}, ", "), "");
    AttributedString mass("6.42 × 10");
    TextAttributes raised;
    raised.baselineOffset = 4;
    mass.append("-23", raised);
    mass.append(" kg");
    EXPECT_EQ(mass.stringWithSuperscripts(), "6.42 × 10⁻²³ kg");
}
