#pragma once
// The four styles of constellation stick figures and the names of their built-in files.
//
//   0 vintor    modern figures (the default)
//   1 quelmark  H. A. Rey's figures
//   2 classic   classic figures
//   3 chinese   the traditional Chinese asterisms
//
// Each style has a figure file "constellations_<word>.plist" and a vertex file "vertices_<word>.bin"
// in the bundle (see VertexFile for the vertex layout).

#include <cstdint>
#include <optional>
#include <string>

namespace orvella {

enum class ConstellationLineStyle : std::uint8_t { vintor = 0, quelmark = 1, classic = 2, chinese = 3 };

// The style of a raw value; nothing for 4 and above.
std::optional<ConstellationLineStyle> constellationLineStyleFromRawValue(std::uint8_t raw);
// The style of a stored or chosen number: anything outside 0...3 (negative included) is style 0.
ConstellationLineStyle constellationLineStyleOrDefault(std::int64_t number);

std::string styleWord(ConstellationLineStyle style);
// "constellations_<word>" and "vertices_<word>": bundle resource names without their extensions.
std::string figureFileName(ConstellationLineStyle style);
std::string vertexFileName(ConstellationLineStyle style);

} // namespace orvella
