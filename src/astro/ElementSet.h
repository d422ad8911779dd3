#pragma once
// The two-line element set: its record, the fixed-column reader and the calendar helpers it uses.
//
// The record keeps the field names, order and units of the published SGP4 reference implementation
// (Vallado, Crawford, Hujsak and Kelso, "Revisiting Spacetrack Report #3", AIAA 2006-6753), so that its
// propagator routines (Sgp4Propagator.h) read like the publication.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvella {

// One satellite's element set together with the propagator's state. Angles in radians, mean motion in
// radians per minute, distances in Earth radii, times in minutes from epoch unless noted.
struct elsetrec {
    std::int64_t satnum = 0;  // catalogue number
    std::int32_t epochyr = 0; // two-digit epoch year as written in the element set
    std::int32_t epochtynumrev = 0;
    std::int32_t error = 0; // 0, or the propagator's error code 1..6
    char init = 'n';        // 'y' while sgp4Init runs
    char method = 'n';      // 'n' near earth, 'd' deep space
    std::int32_t isimp = 0; // 1 when the perigee is below 220 km (simplified drag)

    // Near-earth model.
    double aycof = 0, con41 = 0, cc1 = 0, cc4 = 0, cc5 = 0, d2 = 0, d3 = 0, d4 = 0, delmo = 0, eta = 0,
           argpdot = 0, omgcof = 0, sinmao = 0, t = 0, t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0, x1mth2 = 0,
           x7thm1 = 0, mdot = 0, nodedot = 0, xlcof = 0, xmcof = 0, nodecf = 0;

    // Deep-space model: resonance flag and coefficients, lunar-solar terms.
    std::int32_t irez = 0;
    double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0,
           d5433 = 0, dedt = 0, del1 = 0, del2 = 0, del3 = 0, didt = 0, dmdt = 0, dnodt = 0, domdt = 0,
           e3 = 0, ee2 = 0, peo = 0, pgho = 0, pho = 0, pinco = 0, plo = 0, se2 = 0, se3 = 0, sgh2 = 0,
           sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0, si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0, gsto = 0,
           xfact = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0, xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0,
           xl4 = 0, xlamo = 0, zmol = 0, zmos = 0, atime = 0, xli = 0, xni = 0;

    // Elements as read, and derived sizes.
    double a = 0;          // semi-major axis from the element set's (Kozai) mean motion, Earth radii
    double altp = 0;       // perigee height a (1 - e) - 1, Earth radii
    double alta = 0;       // apogee height a (1 + e) - 1, Earth radii
    double epochdays = 0;  // day of the year with fraction
    double jdsatepoch = 0; // epoch as a Julian date (UTC)
    double nddot = 0;      // second derivative of mean motion, rad/min^3
    double ndot = 0;       // first derivative of mean motion, rad/min^2
    double bstar = 0;      // drag term, 1/Earth radii
    double rcse = 0;
    double inclo = 0; // inclination
    double nodeo = 0; // right ascension of the ascending node
    double ecco = 0;  // eccentricity
    double argpo = 0; // argument of perigee
    double mo = 0;    // mean anomaly
    double no = 0;    // mean motion: as read until sgp4Init, then the un-Kozai'd (Brouwer) value
};

// A line that is not a two-line element: too short, too long, wrongly numbered or with a field that
// is not a number. The message names the line, the columns (counted from 1) and the field.
class ElementSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Start, stop and step of a verification run, in minutes from epoch.
struct ElementSetRunTimes {
    double startmfe = 0;
    double stopmfe = 0;
    double deltamin = 0;
};

// Reads a two-line element set and initialises the record for propagation with the gravity model
// `whichconst` (see sgp4GravityConstants).
//
// Each line may end in blanks or a line break. A line must hold all its fields (68 characters; the
// checksum in column 69 is optional and not checked) and no more than 69 characters, except that with
// run type 'v' line 2 carries the start, stop and step of a verification run after column 69, which
// are returned in `times`. Run type 'c' returns the catalogue run -1440 to 1440 minutes in steps of 10;
// any other run type sets no times. Throws ElementSetError for a line that cannot be read, and for an
// epoch day outside 1 to 367.
elsetrec twoLineElementsToSatrec(std::string_view line1, std::string_view line2, char typerun, int whichconst,
                                 ElementSetRunTimes* times = nullptr);

// Julian date of a calendar date and time (UTC), valid from 1900 March 1 to 2100 February 28.
double julianDayFromCalendar(int year, int month, int day, int hour, int minute, double second);

struct MonthDayTime {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    double second = 0;
};

// Splits a day of the year with fraction (1.0 = 1 January 0h) into month, day and time of day. Every
// year divisible by 4 is taken as a leap year.
MonthDayTime dayOfYearToMonthDayTime(int year, double days);

} // namespace orvella
