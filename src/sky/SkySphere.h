#pragma once
// The sky sphere: objects that are only a direction (constellation labels, figure lines, boundaries
// and artwork, meteor radiants) sit this far from the origin of the scene, in light-years, so that
// they line up with each other for an observer at the origin.

namespace orvella {

inline constexpr double kSkySphereRadius = 100.0;

} // namespace orvella
