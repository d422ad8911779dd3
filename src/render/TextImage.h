#pragma once
// Text drawn into a picture for label textures. Fonts are looked up by family; "Helvetica" is served by
// Liberation Sans (same metrics). Needs a running QGuiApplication (any platform, "offscreen" included).

#include <string>

#include "foundation/Vec.h"
#include "gpu/Image.h"

namespace orvella {

// A string with its drawing attributes; equal text and attributes are the same texture.
struct AttributedText {
    std::string text;
    std::string fontFamily = "Helvetica";
    double pointSize = 12;
    bool bold = false;
    Vec4f color{1.0f, 1.0f, 1.0f, 1.0f};

    bool operator==(const AttributedText&) const = default;
    // A text key that differs whenever the text or any attribute differs.
    std::string cacheKey() const;
};

// Width and height in points of the text laid out within a box of maxWidth x maxHeight points
// (wrapping at word boundaries, starting at the top-left line origin).
Vec2d measureText(const AttributedText& text, double maxWidth, double maxHeight);

// A transparent picture of (w + 4) x (h + 4) points at `scale` pixels per point, rounded up, with the
// text drawn at (2, 2). With `outline`, the glyphs are first filled and stroked in black at alpha
// 224/255 with a pen one tenth of the point size wide, and the text is drawn again on top. Row 0 is the
// picture's top row.
gpu::Image renderTextImage(const AttributedText& text, bool outline, double maxWidth, double maxHeight,
                           double scale);

} // namespace orvella
