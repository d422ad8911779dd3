#pragma once
// Moshier's analytical ephemeris fitted to JPL DE404: heliocentric positions of the planets (the
// Earth series gives the Earth-Moon barycentre), the geocentric Moon, the mean obliquity of the
// ecliptic and precession between J2000 and a date.
//
// Every function keeps its intermediate values on the stack, so they may run on any number of threads
// at once. Dates are Julian dates in TT.

#include "astro/DE404Tables.h"
#include "foundation/Vec.h"

namespace orvella {

// Series bodies, in table order.
enum class SeriesBody { mercury, venus, earthMoonBarycentre, mars, jupiter, saturn, uranus, neptune, pluto };

inline constexpr double kArcsecondsPerTurn = 1296000.0;
inline constexpr double kArcsecondsToRadians = 4.84813681109536e-06;
// The kilometres per AU with which the lunar theory gives the Moon's distance.
inline constexpr double kLunarTheoryKilometresPerAU = 149597870.691;

// Heliocentric ecliptic polar coordinates on the J2000 ecliptic and equinox.
struct EclipticPolar {
    double longitude = 0; // radians
    double latitude = 0;  // radians
    double radius = 0;    // AU
};

// The mean obliquity of the ecliptic of date with its cosine and sine.
struct Obliquity {
    double epsilon = 0; // radians
    double cosEpsilon = 1;
    double sinEpsilon = 0;
};
Obliquity meanObliquity(double jd);

// Sums one body's series at a date: longitude and latitude in radians (the longitude not reduced to one
// turn), radius in AU.
EclipticPolar planetSeriesEvaluate(const de404::PlanetSeriesTable& table, double jd);

// Heliocentric rectangular position of series body 0..8 in AU, on the mean equator and equinox of
// J2000. An index outside 0..8 gives the zero vector.
Vec3d planetHeliocentricPosition(int body, double jd);

struct LunarPosition {
    Vec3d rectangular; // geocentric, AU, mean equator and equinox of date
    double longitude;  // geometric ecliptic longitude of date, radians in [0, 2 pi)
    double latitude;   // ecliptic latitude of date, radians
    double distance;   // AU
};
LunarPosition lunarPosition(double jd);

// Precession of an equatorial vector in place. Direction 1: from the mean equator and equinox of the
// date to those of J2000; any other value: from J2000 to the date. J2000 itself leaves it unchanged.
void precessVector(Vec3d& vector, int direction, double jd);

// Fills sine[k - 1] and cosine[k - 1] with sin(k x) and cos(k x) for k = 1..count by the
// angle-addition recurrences.
void multipleAngleSinCos(double* sine, double* cosine, int count, double angle);

} // namespace orvella
