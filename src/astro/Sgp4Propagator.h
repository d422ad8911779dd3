#pragma once
// The SGP4 satellite theory with its SDP4 deep-space extension, after Vallado, Crawford, Hujsak and
// Kelso, "Revisiting Spacetrack Report #3" (AIAA 2006-6753).
//
// The release implemented fixes these choices:
// - Greenwich sidereal time at epoch comes from the 1970-based formula of the original code;
// - in the Lyddane form of the deep-space periodics the node is brought into [0, 2 pi) before and after
//   it is recomputed;
// - the resonance integrator starts again from epoch on every call (720-minute steps);
// - the errors 1 to 3 are recorded and the computation goes on; a negative semi-latus rectum (4) ends
//   the call before anything is written; a decayed satellite (6) is flagged after r and v are written.

#include "astro/ElementSet.h"
#include "foundation/Vec.h"

namespace orvella {

// Gravity models.
inline constexpr int kGravityWgs72Old = 0;
inline constexpr int kGravityWgs72 = 1;
inline constexpr int kGravityWgs84 = 2;

// Error codes left in elsetrec::error.
inline constexpr int kSgp4ErrorEccentricity = 1;    // mean eccentricity outside [-0.001, 1) or a < 0.95
inline constexpr int kSgp4ErrorMeanMotion = 2;      // mean motion not positive
inline constexpr int kSgp4ErrorPerturbedEcc = 3;    // perturbed eccentricity outside [0, 1]
inline constexpr int kSgp4ErrorSemiLatusRectum = 4; // semi-latus rectum negative: nothing written
inline constexpr int kSgp4ErrorSubOrbital = 5;      // perigee below the surface at epoch
inline constexpr int kSgp4ErrorDecayed = 6;         // radius below one Earth radius

struct Sgp4GravityConstants {
    double tumin = 0;         // minutes per time unit
    double mu = 0;            // km^3/s^2
    double radiusearthkm = 0; // km
    double xke = 0;           // sqrt(mu) in Earth radii^1.5 per minute
    double j2 = 0, j3 = 0, j4 = 0, j3oj2 = 0;
};

// The constants of gravity model `option` (kGravityWgs72Old, kGravityWgs72 or kGravityWgs84). Any other
// option prints "unknown gravity option (<option>)" on standard error, leaves `constants` as they were
// and returns false.
bool sgp4GravityConstants(int option, Sgp4GravityConstants& constants);

// Initialises `satrec` for propagation from mean elements at `epoch` (days from 1949 December 31 0h UTC):
// bstar in 1/Earth radii, angles in radians, mean motion `xno` (Kozai) in radians per minute. On success
// the record is propagated once to its epoch. Returns the record's error code (5 when the perigee is
// below the surface; the record is then not propagated).
int sgp4Init(int whichconst, std::int64_t satn, double epoch, double xbstar, double xecco, double xargpo,
             double xinclo, double xmo, double xno, double xnodeo, elsetrec& satrec);

// Position (km) and velocity (km/s) of the satellite `tsince` minutes after epoch, relative to the Earth's
// centre on the TEME axes of epoch. Returns the error code, also left in satrec.error; with code 4 the
// outputs are not written.
int sgp4Propagate(int whichconst, elsetrec& satrec, double tsince, Vec3d& r, Vec3d& v);

// The lunar-solar long-period periodics of the deep-space model, applied to the elements ep (eccentricity),
// inclp, nodep, argpp and mp (radians) at the record's time satrec.t. With init == 'y' (during
// initialisation) the elements are returned unchanged.
void sgp4DeepSpacePeriodics(const elsetrec& satrec, char init, double& ep, double& inclp, double& nodep,
                            double& argpp, double& mp);

} // namespace orvella
