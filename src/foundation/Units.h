#pragma once
// Internal units and the conversion constants every part of the engine uses.
//
// Inside the engine: positions, distances and radii in light-years; speeds in light-years per day;
// masses in Earth masses; angles in radians; times as Julian dates (days).

namespace orvella::units {

// 1 ly = 9 460 730 472 580.8 km.
inline constexpr double kmInLy = 1.0570008340246156e-13;
// 1 mi = 1.609344 km.
inline constexpr double miInLy = 1.7010779502325112e-13;
// 1 AU = 149 597 870.7 km.
inline constexpr double auInLy = 1.581250740982066e-5;
inline constexpr double auInLySquared = 2.5003539058563326e-10;
// 86 400 s per day.
inline constexpr double kmPerSecondInLyPerDay = 9.13248720597268e-09;
inline constexpr double miPerSecondInLyPerDay = 1.4697313490008897e-08;
inline constexpr double kgInEarthMasses = 1.6743771735508686e-25;
// 1 lb = 0.45359237 kg.
inline constexpr double lbInEarthMasses = 7.594847104248398e-26;
// Distances above this are written in light-years.
inline constexpr double au250InLy = 0.003953126852455165;
// Distances above this get their value in AU as well.
inline constexpr double au0_1InLy = 1.5812507409820661e-6;
// The largest finite single-precision float: callers' marker for "no distance".
inline constexpr double noDistance = 3.4028234663852886e38;

} // namespace orvella::units
