#pragma once
// The text styles of the sky labels (stars, Greek letters, planets, constellations, deep-sky objects,
// compass points) and the colours that stay the same in the red night-vision look.

#include "foundation/Color.h"
#include "foundation/TextAttributes.h"
#include "foundation/Vec.h"

namespace orvella {

struct LabelStyles {
    TextAttributes starLabelStyle;
    TextAttributes compassLabelStyle;
    TextAttributes compassSmallLabelStyle;
    TextAttributes greekLabelStyle;
    TextAttributes planetLabelStyle;
    TextAttributes constellationLabelStyle;
    TextAttributes deepSkyLabelStyle;

    // The seven styles with their font sizes (16, 16, 10, 16, 16, 16 and 14 points) multiplied by
    // `fontMultiplier` (1.5 in large-font mode), centred; the constellation style also has line spacing
    // 10, kern 4 and baseline offset 1.5.
    static LabelStyles build(double fontMultiplier);

    friend bool operator==(const LabelStyles&, const LabelStyles&) = default;
};

// Colours of the style module. None of them follows the red look.
struct StyleColors {
    // Sky labels.
    static Color compassLabelColor();       // 4b8e95ff
    static Color starLabelColor();          // 9278b2ff
    static Color planetLabelColor();        // b1b278ff
    static Color constellationLabelColor(); // 547db8ff
    static Color deepSkyLabelColor();       // ffff52ff
    static Color backgroundLabelColor();    // 00000077

    // Lists and bars.
    static Color primaryBrightFixed(); // a0a0d7ff: enabled list text and tints
    static Color primaryMediumFixed(); // 46465fff: disabled list text, ticked row background
    static Color primaryDarkFixed();   // 282836ff: section headers of the details tables
    static Color barTintFixed();       // (10, 10, 14) / 255: navigation bar

    // Sky drawing, as single-precision RGBA.
    static Vec4f constellationLineColor();
    static Vec4f deepSkySymbolColor();
    // The meteor-shower radiant colour that the style set-up installs.
    static Vec4f meteorShowerColor() { return Vec4f(0.6f, 0.6f, 0.0f, 1.0f); }
};

} // namespace orvella
