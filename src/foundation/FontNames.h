#pragma once
// The installed font face that stands in for a font name used by the label styles. Helvetica is drawn
// with Liberation Sans (metric-compatible; Debian package fonts-liberation2).

#include <string>

namespace orvella {

struct FontFace {
    std::string family; // empty: the toolkit's system font
    bool bold = false;
    bool italic = false;

    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// "Helvetica", "Helvetica-Oblique", "Helvetica-Bold" and "Helvetica-BoldOblique" map to Liberation Sans
// faces; an empty name is the system font; any other name is taken as a family name as it is.
FontFace fontFaceForName(const std::string& name);

} // namespace orvella
