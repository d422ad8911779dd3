#pragma once
// Rotation models: where a body's pole points and how far it has turned at a Julian date.
// A body-fixed vector b (x towards the prime meridian, z towards the north pole) reaches the inertial
// frame (J2000 equatorial) as tilt(t) * spin(t) * b.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Mat.h"
#include "foundation/Vec.h"

namespace orvella {

// Rotations about z and x, acting on column vectors.
Mat3d rotationZ(double angle);
Mat3d rotationX(double angle);

// Greenwich mean sidereal time (IAU 2006) at the UT Julian date t, radians in [0, 2 pi): the Earth
// rotation angle of UT plus the precession in right ascension accumulated since J2000, a polynomial in TT
// (TT from the built-in Delta-T). It is the angle from the mean equinox of date to the Greenwich meridian
// about the mean pole of date; without nutation, so without the equation of the equinoxes.
double greenwichMeanSiderealTime(double t);

class Rotator {
public:
    virtual ~Rotator() = default;

    // Whether the details screen may show the rotation period and tilt; no model sets it.
    bool known = false;

    virtual Mat3d tiltMatrixAtTime(double t) const;
    virtual Mat3d spinMatrixAtTime(double t) const;
    virtual Vec3d axisAtTime(double t) const;
    virtual bool axisIsKnown() const { return false; }
    // Sidereal rotation period in days; NaN when unknown.
    virtual double rotationPeriod() const { return std::numeric_limits<double>::quiet_NaN(); }
};

// The Earth: the mean equator of date (precession, no nutation) turned by the Greenwich mean sidereal
// time. The record's zero date and period describe the uniform spin that approximates it near J2000 (the
// sidereal time draws ahead of it by 1.39" times the square of the centuries from J2000: 55' at 3000 BC);
// the period is the sidereal day shown, the spin itself is the sidereal time.
class RotatorDE404 : public Rotator {
public:
    RotatorDE404(double rotationZeroDate, double rotationalPeriod)
        : rotationZeroDate(rotationZeroDate), rotationalPeriod(rotationalPeriod) {}

    double rotationZeroDate;
    double rotationalPeriod;

    Mat3d tiltMatrixAtTime(double t) const override;
    Mat3d spinMatrixAtTime(double t) const override;
    bool axisIsKnown() const override { return true; }
    double rotationPeriod() const override { return rotationalPeriod; }
};

// A pole fixed in space and a uniform spin about it.
class RotatorFixedAxis : public Rotator {
public:
    RotatorFixedAxis(double rotationZeroDate, double rotationPeriod, const Vec3d& axis);

    double rotationZeroDate = 0;
    double _rotationPeriod = 0;
    Vec3d axis{0, 0, 1};
    Mat3d tiltMatrix;
    bool _axisIsKnown = false;

    Mat3d tiltMatrixAtTime(double) const override { return tiltMatrix; }
    Mat3d spinMatrixAtTime(double t) const override;
    Vec3d axisAtTime(double) const override { return axis; }
    bool axisIsKnown() const override { return _axisIsKnown; }
    double rotationPeriod() const override { return _rotationPeriod; }

    std::string description() const;
};

// The IAU pole and prime-meridian model in the form of SPICE planetary constants. Lists too short to
// evaluate, or amplitude lists longer than the angle list, are rejected when the model is made
// (isUsable() false), and such a model answers the identity.
class RotatorSpice : public Rotator {
public:
    RotatorSpice(std::vector<double> poleRA, std::vector<double> poleDec, std::vector<double> polePM,
                 std::vector<double> nutPrecRA, std::vector<double> nutPrecDec, std::vector<double> nutPrecPM,
                 std::vector<std::vector<double>> nutPrecAngles);

    std::vector<double> poleRA, poleDec, polePM, nutPrecRA, nutPrecDec, nutPrecPM;
    std::vector<std::vector<double>> nutPrecAngles;

    bool isUsable() const;
    Mat3d tiltMatrixAtTime(double t) const override;
    Mat3d spinMatrixAtTime(double t) const override;
    bool axisIsKnown() const override { return true; }
    double rotationPeriod() const override;

private:
    double angle(std::size_t i, double T) const;
};

} // namespace orvella
