#include "sky/ConstellationLineStyle.h"

namespace orvella {

std::optional<ConstellationLineStyle> constellationLineStyleFromRawValue(std::uint8_t raw) {
    if (raw > 3) return std::nullopt;
    return ConstellationLineStyle(raw);
}

ConstellationLineStyle constellationLineStyleOrDefault(std::int64_t number) {
    if (number < 0 || number > 3) return ConstellationLineStyle::vintor;
    return ConstellationLineStyle(number);
}

std::string styleWord(ConstellationLineStyle style) {
    switch (style) {
    case ConstellationLineStyle::vintor:
        return "vintor";
    case ConstellationLineStyle::quelmark:
        return "quelmark";
    case ConstellationLineStyle::classic:
        return "classic";
    case ConstellationLineStyle::chinese:
        return "chinese";
    }
    return "vintor";
}

std::string figureFileName(ConstellationLineStyle style) {
    return "constellations_" + styleWord(style);
}

std::string vertexFileName(ConstellationLineStyle style) {
    return "vertices_" + styleWord(style);
}

} // namespace orvella
