#pragma once
// The photometric model of a moving body: how bright it looks from a place at a moment.
//
// Positions are scene positions in light-years (heliocentric, J2000 equatorial axes); times are Julian
// dates. Magnitude 99 stands for no magnitude (the body is treated as invisible); brightness is the
// linear quantity 10^(-m/2.5) of a magnitude m.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ObjectDetails.h"
#include "foundation/Vec.h"

namespace orvella {

class AstroObject;
class FlareVector;

// The magnitude that means "no magnitude at all".
inline constexpr double kNoMagnitude = 99.0;

class BrightnessCalculator {
public:
    BrightnessCalculator() = default;
    virtual ~BrightnessCalculator() = default;
    BrightnessCalculator(const BrightnessCalculator&) = delete;
    BrightnessCalculator& operator=(const BrightnessCalculator&) = delete;

    // 10^(-m/2.5) of this model's magnitude; not a number in the base class.
    virtual double brightness(const AstroObject& object, const Vec3d& observer, double t);
    // Apparent magnitude of the object seen from the observer at t; not a number in the base class.
    virtual double magnitude(const AstroObject& object, const Vec3d& observer, double t);
    virtual double absoluteMagnitude() const;
    // Only comets have one.
    virtual double slopeFactor() const;
    // Reflecting surfaces of a flaring satellite; none in the base class.
    virtual std::vector<std::shared_ptr<FlareVector>> flareVectors() const { return {}; }
    // The magnitude rows of the details screen: apparent magnitude, illuminated fraction and H.
    virtual std::vector<ObjectDetailsDelegate::Entry> detailEntries(const AstroObject& object,
                                                                    const Vec3d& observer, double t);

protected:
    // A row with a title (already translated) and a text value.
    static ObjectDetailsDelegate::Entry entry(std::string title, std::string value);
    // The magnitude with two decimals.
    ObjectDetailsDelegate::Entry apparentMagnitudeEntry(const AstroObject& object, const Vec3d& observer,
                                                        double t);
    // The illuminated fraction in per cent through the translated format "%.2f%%".
    static ObjectDetailsDelegate::Entry illuminatedFractionEntry(const AstroObject& object,
                                                                 const Vec3d& observer, double t);
};

// The illuminated fraction as a per-cent text with the given printf-style format. Only "%%" and one
// fixed-point conversion ("%f", "%.2f") are understood, always with "." as the decimal separator; a
// format with anything else (a translation gone wrong) falls back to "%.2f%%".
std::string percentString(const std::string& format, double percent);

// The geometry every magnitude law starts from, in AU: o points from the body to the observer, s from the
// body to its illuminator; delta = |o|, r = |s|, alpha the phase angle at the body (radians).
struct PhaseGeometry {
    Vec3d o;
    Vec3d s;
    double delta = 0;
    double r = 0;
    double alpha = 0;

    double alphaDegrees() const { return alpha / 0.017453292519943295; }
};

// The object and its illuminator at t (neither is moved). Nothing when the object has no illuminator.
std::optional<PhaseGeometry> phaseGeometry(const AstroObject& object, const Vec3d& observer, double t);
// The same geometry with an explicit light-source position (light-years).
PhaseGeometry phaseGeometry(const Vec3d& bodyPosition, const Vec3d& observer, const Vec3d& lightSource);

// The pole of a body's rotation model at J2000 (the third column of its tilt matrix; its drift over time
// is left out), if the body has a rotation model.
std::optional<Vec3d> bodyPoleAtJ2000(const AstroObject& object);

} // namespace orvella
