#include "astro/Rotator.h"

#include <numbers>
#include <sstream>

#include "astro/DE404Theory.h"
#include "foundation/Time.h"

namespace orvella {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

Mat3d uniformSpin(double t, double zeroDate, double period) {
    double f = (t - zeroDate) / period;
    return rotationZ((f - std::floor(f)) * kTwoPi);
}
} // namespace

Mat3d rotationZ(double a) {
    double c = std::cos(a), s = std::sin(a);
    return Mat3d::fromRows({c, -s, 0, s, c, 0, 0, 0, 1});
}

Mat3d rotationX(double a) {
    double c = std::cos(a), s = std::sin(a);
    return Mat3d::fromRows({1, 0, 0, 0, c, -s, 0, s, c});
}

double greenwichMeanSiderealTime(double t) {
    // The precession in right ascension (Capitaine et al. 2003; IERS Conventions 2010, eq. 5.32),
    // arcseconds, in Julian centuries of TT from J2000.
    const double T = (utToTT(t) - kJ2000) / 36525.0;
    const double precession =
        0.014506 +
        (4612.156534 + (1.3915817 + (-0.00000044 + (-0.000029956 + -0.0000000368 * T) * T) * T) * T) * T;
    // Added in turns to the Earth rotation angle (IERS Conventions 2010, eq. 5.15), whose date's fraction
    // of a day is taken apart so that it keeps its digits.
    const double turns =
        (t - std::floor(t)) + 0.7790572732640 + 0.00273781191135448 * (t - kJ2000) + precession / 1296000.0;
    return (turns - std::floor(turns)) * kTwoPi;
}

// ---- Rotator ----

Mat3d Rotator::tiltMatrixAtTime(double) const {
    return Mat3d::identity();
}
Mat3d Rotator::spinMatrixAtTime(double) const {
    return Mat3d::identity();
}
Vec3d Rotator::axisAtTime(double t) const {
    return tiltMatrixAtTime(t).column(2);
}

// ---- RotatorDE404 ----

Mat3d RotatorDE404::tiltMatrixAtTime(double t) const {
    Vec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    precessVector(x, -1, t);
    precessVector(y, -1, t);
    precessVector(z, -1, t);
    return Mat3d::withRows(x, y, z);
}

Mat3d RotatorDE404::spinMatrixAtTime(double t) const {
    return rotationZ(greenwichMeanSiderealTime(t));
}

// ---- RotatorFixedAxis ----

RotatorFixedAxis::RotatorFixedAxis(double rotationZeroDate, double rotationPeriod, const Vec3d& axis)
    : rotationZeroDate(rotationZeroDate), _rotationPeriod(rotationPeriod), axis(axis) {
    Vec3d x = Vec3d(1, 0, 0).projectedOntoPlane(axis).normalized();
    Vec3d y = axis.cross(x);
    tiltMatrix = Mat3d::withRows(x, y, axis).transposed(); // columns X, A x X, A
    _axisIsKnown = true;
}

Mat3d RotatorFixedAxis::spinMatrixAtTime(double t) const {
    return uniformSpin(t, rotationZeroDate, _rotationPeriod);
}

std::string RotatorFixedAxis::description() const {
    std::ostringstream t0;
    t0.imbue(std::locale::classic());
    t0.precision(17);
    t0 << rotationZeroDate;
    return "<RotatorFixedAxis axis=" + axis.description() + " t0=" + t0.str() +
           " axisKnown=" + (_axisIsKnown ? "true" : "false") + ">";
}

// ---- RotatorSpice ----

RotatorSpice::RotatorSpice(std::vector<double> poleRA, std::vector<double> poleDec,
                           std::vector<double> polePM, std::vector<double> nutPrecRA,
                           std::vector<double> nutPrecDec, std::vector<double> nutPrecPM,
                           std::vector<std::vector<double>> nutPrecAngles)
    : poleRA(std::move(poleRA)), poleDec(std::move(poleDec)), polePM(std::move(polePM)),
      nutPrecRA(std::move(nutPrecRA)), nutPrecDec(std::move(nutPrecDec)), nutPrecPM(std::move(nutPrecPM)),
      nutPrecAngles(std::move(nutPrecAngles)) {}

bool RotatorSpice::isUsable() const {
    if (poleRA.size() < 2 || poleDec.size() < 2 || polePM.size() < 2) return false;
    for (const auto& a : nutPrecAngles)
        if (a.size() < 2) return false;
    std::size_t n = nutPrecAngles.size();
    return nutPrecRA.size() <= n && nutPrecDec.size() <= n && nutPrecPM.size() <= n;
}

double RotatorSpice::angle(std::size_t i, double T) const {
    return nutPrecAngles[i][0] + nutPrecAngles[i][1] * T;
}

Mat3d RotatorSpice::tiltMatrixAtTime(double t) const {
    if (!isUsable()) return Mat3d::identity();
    double T = (t - 2451545.0) / 36524.219;
    double alpha = poleRA[0] + poleRA[1] * T;
    for (std::size_t i = 0; i < nutPrecRA.size(); ++i)
        alpha += nutPrecRA[i] * std::sin(angle(i, T));
    double delta = poleDec[0] + poleDec[1] * T;
    for (std::size_t i = 0; i < nutPrecDec.size(); ++i)
        delta += nutPrecDec[i] * std::cos(angle(i, T));
    return rotationZ(alpha + std::numbers::pi / 2) * rotationX(std::numbers::pi / 2 - delta);
}

Mat3d RotatorSpice::spinMatrixAtTime(double t) const {
    if (!isUsable()) return Mat3d::identity();
    double T = (t - 2451545.0) / 36524.219;
    double d = t - 2451545.0;
    double w = polePM[0] + polePM[1] * d;
    for (std::size_t i = 0; i < nutPrecPM.size(); ++i)
        w += nutPrecPM[i] * std::sin(angle(i, T));
    return rotationZ(w);
}

double RotatorSpice::rotationPeriod() const {
    if (polePM.size() < 2) return std::numeric_limits<double>::quiet_NaN();
    return kTwoPi / polePM[1];
}

} // namespace orvella
