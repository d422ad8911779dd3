#pragma once
// The shared number formatter and C-locale number parsing.

#include <optional>
#include <string>
#include <string_view>

namespace orvella {

// The program-wide number formatter: at most six fraction digits, grouping on, in the locale that was
// current when it was first used (the locale is fixed from then on).
std::string formatSharedNumber(double value);

// Parses the whole text as a decimal floating-point number in the C locale, whatever the user's locale.
// Leading blanks, trailing characters and empty text do not parse.
std::optional<double> parseDoubleC(std::string_view text);
std::optional<float> parseFloatC(std::string_view text);

} // namespace orvella
