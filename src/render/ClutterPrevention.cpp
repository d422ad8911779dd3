#include "render/ClutterPrevention.h"

#include <algorithm>
#include <functional>
#include <string>

namespace orvella {

namespace {
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void combineRect(std::size_t& seed, const LabelRect& r) {
    for (double v : {r.x, r.y, r.width, r.height})
        combine(seed, std::hash<double>()(v == 0 ? 0.0 : v));
}
} // namespace

std::size_t ClutterPrevention::Label::hash() const {
    std::size_t seed = 0;
    combineRect(seed, rect);
    combineRect(seed, exclusionZone);
    combine(seed, str.has_value());
    if (str) combine(seed, std::hash<std::string>()(str->cacheKey()));
    combine(seed, std::hash<float>()(priority == 0 ? 0.0f : priority));
    return seed;
}

std::vector<ClutterPrevention::Label>& ClutterPrevention::labels() {
    static std::vector<Label> list;
    return list;
}

void ClutterPrevention::addWithRect(const LabelRect& rect, const std::optional<AttributedText>& string,
                                    float priority) {
    auto& list = labels();
    std::stable_sort(list.begin(), list.end());
    LabelRect zone = rect.insetBy(-4);
    std::vector<Label> doomed;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->exclusionZone.intersects(zone)) continue;
        if (it->priority < priority)
            doomed.push_back(*it);
        else if (string)
            return;
    }
    if (!doomed.empty())
        std::erase_if(
            list, [&](const Label& l) { return std::find(doomed.begin(), doomed.end(), l) != doomed.end(); });
    list.insert(list.begin(), Label{rect, zone, string, priority});
}

void ClutterPrevention::addClearRectWithRect(const LabelRect& rect, float priority) {
    addWithRect(rect, std::nullopt, priority);
}

Vec2d ClutterPrevention::labelSize(const AttributedText& string) {
    Vec2d box = boundingBox();
    Vec2d size = measureText(string, box[0], box[1]);
    return Vec2d(size[0] + 4, size[1] + 4);
}

void ClutterPrevention::addWithCenter(const Vec2d& center, const AttributedText& string, float priority) {
    Vec2d s = labelSize(string);
    addWithRect({center[0] - s[0] / 2, center[1] - s[1] / 2, s[0], s[1]}, string, priority);
}

void ClutterPrevention::addBelowCenter(const Vec2d& center, const AttributedText& string, float priority) {
    Vec2d s = labelSize(string);
    addWithRect({center[0] - s[0] / 2, center[1] - s[1] - 16, s[0], s[1]}, string, priority);
}

} // namespace orvella
