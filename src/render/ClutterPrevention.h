#pragma once
// Keeps sky labels from overlapping. During a frame every renderer that writes a name offers it here with
// a screen rectangle and a priority; bodies drawn as discs reserve their screen area the same way. A
// newcomer that collides with a label of equal or higher priority is refused; one that collides only
// with lower-priority labels evicts them. The label renderer draws what survived and empties the list.
//
// Rectangles are in screen points, origin at the bottom-left, y up. Main thread only.

#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/Vec.h"
#include "render/TextImage.h"

namespace orvella {

// An axis-aligned rectangle in screen points.
struct LabelRect {
    double x = 0, y = 0, width = 0, height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    // Grown by d on every side.
    LabelRect insetBy(double d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
    // Overlapping areas intersect; rectangles that only touch along an edge do not.
    bool intersects(const LabelRect& o) const {
        return x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
    }
    bool operator==(const LabelRect&) const = default;
};

class ClutterPrevention {
public:
    struct Label {
        LabelRect rect;
        // `rect` grown by 4 points on every side.
        LabelRect exclusionZone;
        // Absent for a reserved area.
        std::optional<AttributedText> str;
        float priority = 0;

        // Equal rectangles, strings and priorities.
        bool operator==(const Label&) const = default;
        // Ordering compares the priority only.
        bool operator<(const Label& o) const { return priority < o.priority; }
        std::size_t hash() const;
    };

    // The labels placed in this frame.
    static std::vector<Label>& labels();
    // The box within which label strings are measured: 220 x 200 points.
    static Vec2d boundingBox() { return Vec2d(220, 200); }

    static void addWithRect(const LabelRect& rect, const std::optional<AttributedText>& string,
                            float priority);
    // Reserves an area: no label of lower priority stays over it.
    static void addClearRectWithRect(const LabelRect& rect, float priority);
    // The measured string (plus 2 points of margin on each side) centred on the point.
    static void addWithCenter(const Vec2d& center, const AttributedText& string, float priority);
    // The measured string (plus margins) centred horizontally on the point, its top edge 16 points below.
    static void addBelowCenter(const Vec2d& center, const AttributedText& string, float priority);
    static void clear() { labels().clear(); }

    // The size of a label's rectangle for the string: measured within the bounding box, plus 4 points.
    static Vec2d labelSize(const AttributedText& string);
};

} // namespace orvella
