#pragma once
// An RGBA colour with components in 0...1, and the hexadecimal colour texts of the palettes.

#include <string_view>

#include "foundation/Vec.h"

namespace orvella {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // Six or eight hexadecimal digits, two per component in the order red, green, blue and optional
    // alpha, without "#". A pair that is missing or does not parse reads 0 (alpha: 255); characters after
    // the eighth are ignored.
    static Color fromHex(std::string_view text);
    static constexpr Color fromRGBA(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // The components as single-precision floats (red, green, blue, alpha) for the GPU.
    Vec4f vec4f() const { return Vec4f(float(red), float(green), float(blue), float(alpha)); }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace orvella
