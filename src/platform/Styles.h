#pragma once
// The current interface palette (normal or red night vision), the large-font mode and the sky-label text
// styles. Changing the palette broadcasts "styleChanged"; observers run on the main queue and re-read
// their colours from currentStyle().
//
// Palettes and label styles themselves are plain data in foundation/AppStyle.h and
// foundation/LabelStyles.h.

#include <string>

#include "foundation/AppStyle.h"
#include "foundation/Color.h"
#include "foundation/LabelStyles.h"
#include "foundation/TextAttributes.h"
#include "foundation/Vec.h"

namespace orvella {

// The palette in force (AppStyleRegular until the red mode is switched on). Read it when applying a
// colour; do not keep a copy across "styleChanged".
AppStyle currentStyle();

// The meteor-shower radiant colour; (0.6, 0.6, 0, 1) after Styles::setup.
Vec4f meteorShowerColor();

class Styles {
public:
    // "styleChanged".
    static const std::string& styleChanged();

    // The scale of every sky-label font: 1.5 with large fonts, else 1. Setting it alone does not rebuild
    // the label styles.
    static double fontMultiplier();
    static void setFontMultiplier(double multiplier);

    // Setting the red mode switches the palette and broadcasts, on every assignment.
    static bool useRedMode();
    static void setUseRedMode(bool on);

    // Setting large fonts sets the multiplier (1.5 or 1) and rebuilds the label styles.
    static bool useLargeFonts();
    static bool getUseLargeFonts() { return useLargeFonts(); }
    static void setUseLargeFonts(bool on);

    // The seven sky-label styles (empty until setup or buildLabelStyles).
    static LabelStyles labelStyles();
    static TextAttributes starLabelStyle();
    static TextAttributes compassLabelStyle();
    static TextAttributes compassSmallLabelStyle();
    static TextAttributes greekLabelStyle();
    static TextAttributes planetLabelStyle();
    static TextAttributes constellationLabelStyle();
    static TextAttributes deepSkyLabelStyle();
    static void setStarLabelStyle(TextAttributes style);
    static void setCompassLabelStyle(TextAttributes style);
    static void setCompassSmallLabelStyle(TextAttributes style);
    static void setGreekLabelStyle(TextAttributes style);
    static void setPlanetLabelStyle(TextAttributes style);
    static void setConstellationLabelStyle(TextAttributes style);
    static void setDeepSkyLabelStyle(TextAttributes style);

    // The label colours (see StyleColors for these and the fixed list colours).
    static Color compassLabelColor() { return StyleColors::compassLabelColor(); }
    static Color starLabelColor() { return StyleColors::starLabelColor(); }
    static Color planetLabelColor() { return StyleColors::planetLabelColor(); }
    static Color constellationLabelColor() { return StyleColors::constellationLabelColor(); }
    static Color deepSkyLabelColor() { return StyleColors::deepSkyLabelColor(); }
    static Color backgroundLabelColor() { return StyleColors::backgroundLabelColor(); }

    // Start-up: sets the meteor-shower colour and builds the label styles.
    static void setup();
    static void updateStyles() { buildLabelStyles(); }
    // Rebuilds the label styles from the current font multiplier.
    static void buildLabelStyles();
    // Makes the palette follow useRedMode and broadcasts "styleChanged" (on the main queue).
    static void updateCurrentStyle();
};

} // namespace orvella
