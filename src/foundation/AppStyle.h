#pragma once
// The two interface palettes: the normal one and the red night-vision one. Both have the same ten
// entries; which one is current is kept by the platform layer (platform/Styles.h, `currentStyle()`).

#include <string>

#include "foundation/Color.h"

namespace orvella {

struct AppStyle {
    std::string name;
    Color brightest;      // banner border and text, labelled-switch text
    Color neutralBright;  // plain button tint and title, inactive time-control button
    Color neutralDarkest; // active time-control button, selected time component text
    Color primaryBright;  // label text, check buttons, tab-bar border and "on" tint, active backgrounds
    Color primaryMedium;  // banner background, tab-bar "off" tint
    Color primaryDark;    // tab-bar button background
    Color primaryDarker;  // time-control panel background
    Color secondary;
    Color tertiary;

    friend bool operator==(const AppStyle&, const AppStyle&) = default;
};

// The normal palette ("regular"): blue-grey on black.
struct AppStyleRegular : AppStyle {
    AppStyleRegular();
};

// The night-vision palette ("redMode"): shades of pure red.
struct AppStyleRedMode : AppStyle {
    AppStyleRedMode();
};

} // namespace orvella
