#include "astro/LimitingMagnitude.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "astro/ObserverPosition.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

double power10(double x) {
    return std::pow(10.0, x);
}

// Relative airmass at zenith distance z (degrees); 40 for a body below the horizon.
double airmass(double z) {
    const double c = std::cos(z * kDeg);
    return 1.0 / (c + 0.025 * std::exp(-11.0 * c));
}
double bodyAirmass(double z) {
    return z > 90.0 ? 40.0 : airmass(z);
}

// Scattering of a bright source at angular distance r (degrees): Rayleigh plus aerosol (Mie) terms.
double scattering(double r) {
    const double c = std::cos(r * kDeg);
    return 6.2e7 / (r * r) + power10(6.15 - r / 40.0) + 229086.76527677747 * (1.06 + c * c);
}

double angleBetween(const Vec3d& a, const Vec3d& b) {
    return std::acos(std::clamp(a.dot(b), -1.0, 1.0));
}

double altitudeInHorizon(const Vec3d& h) {
    return std::atan2(h[2], std::sqrt(h[0] * h[0] + h[1] * h[1]));
}

} // namespace

SkyLimitingMagnitudeDetails skyLimitingMagnitudeDetails(double AM, double ZM, double RM, double ZS, double RS,
                                                        double RH, double TE, double LA, double HT, double M,
                                                        double Y, double SN, double Z) {
    // Extinction coefficients, magnitudes per airmass.
    const double RA = (M - 3.0) * 30.0 * kDeg; // season
    const double LT = LA * kDeg;
    const double SL = LA > 0.0 ? 1.0 : -1.0;
    const double KR = 0.1066 * std::exp(-HT / 8200.0);
    const double KA = 0.1 * std::exp(-HT / 1500.0) * std::pow(1.0 - 0.32 / std::log(RH / 100.0), 1.33) *
                      (1.0 + 0.33 * SL * std::sin(RA));
    const double KO = 0.031 * (3.0 + 0.4 * (LT * std::cos(RA) - std::cos(3.0 * LT))) / 3.0;
    const double KW = 0.02914 * (RH / 100.0) * std::exp(TE / 15.0) * std::exp(-HT / 8200.0);
    const double K = KR + KA + KO + KW;

    const double X = airmass(Z);
    const double XM = bodyAirmass(ZM);
    const double XS = bodyAirmass(ZS);
    const double transmittedFraction = power10(-0.4 * K * X);

    // Night sky: airglow following the 11-year solar cycle, brighter towards the horizon.
    const double sinZ = std::sin(Z * kDeg);
    const double BN = 1e-13 * (1.0 + 0.3 * std::cos(6.283 * (Y - 1992.0) / 11.0)) *
                      (0.4 + 0.6 / std::sqrt(1.0 - 0.96 * sinZ * sinZ)) * transmittedFraction;

    // Moonlight.
    const double MM = -12.73 + 0.026 * std::fabs(AM) + 4e-9 * std::pow(AM, 4.0);
    const double C3 = power10(-0.4 * K * XM);
    const double BM = power10(-0.4 * (MM + 11.05 + 43.27)) * (1.0 - transmittedFraction) *
                      (C3 * scattering(RM) + 440000.0 * (1.0 - C3));

    // Daylight.
    const double C4 = power10(-0.4 * K * XS);
    const double BD =
        9.289663867799286e-12 * (1.0 - transmittedFraction) * (C4 * scattering(RS) + 440000.0 * (1.0 - C4));

    // Twilight.
    const double BT =
        power10(-0.4 * (16.81 + ZS - 90.0 - Z / (360.0 * K))) * (100.0 / RS) * (1.0 - transmittedFraction);

    double B = BN + std::min(BD, BT);
    if (ZM < 90.0) B += BM;
    B = B / 1.11e-15; // nanolamberts

    // The eye's threshold: photopic above 1500 nL, scotopic otherwise.
    const bool bright = B > 1500.0;
    const double C1 = bright ? 4.4668256362516596e-09 : 1.584893192461111e-10;
    const double C2 = bright ? 1.2589254117941661e-06 : 0.012589254117941675;
    const double root = 1.0 + std::sqrt(C2 * B);
    const double TH = C1 * root * root;

    // Extinction of the star's own light, one airmass per component.
    const double cosZ = std::cos(Z * kDeg);
    const double XG = 1.0 / (cosZ + 0.0286 * std::exp(-10.5 * cosZ));
    const double XA = 1.0 / (cosZ + 0.0123 * std::exp(-24.5 * cosZ));
    const double ozoneSine = sinZ / 1.0031357792411415;
    const double XO = 1.0 / std::sqrt(1.0 - ozoneSine * ozoneSine);
    const double DM = KR * XG + KA * XA + KO * XO + KW * XG;

    SkyLimitingMagnitudeDetails d;
    d.extinction = K;
    d.skyBrightness = B;
    d.limitingMagnitude = -16.57 - 2.5 * std::log10(TH) - DM + 5.0 * std::log10(SN);
    return d;
}

double skyLimitingMagnitude(double moonPhaseAngle, double moonZenithDistance, double moonDistance,
                            double sunZenithDistance, double sunDistance, double relativeHumidity,
                            double temperature, double latitude, double elevation, double month, double year,
                            double snellenRatio, double zenithDistance) {
    return skyLimitingMagnitudeDetails(moonPhaseAngle, moonZenithDistance, moonDistance, sunZenithDistance,
                                       sunDistance, relativeHumidity, temperature, latitude, elevation, month,
                                       year, snellenRatio, zenithDistance)
        .limitingMagnitude;
}

double limitingMagnitudeAtSkyPosition(const SkyGeometry& sky, double t, double azimuth, double altitude,
                                      double temperature, double relativeHumidity) {
    const Vec3d s = (sky.sunPosition - sky.observerPosition).normalized();
    // Without the Moon: a new Moon at the nadir, which gives no light.
    const Vec3d nadir = sky.horizonMatrix.transposed() * Vec3d(0, 0, -1);
    const Vec3d m = sky.moonPosition ? (*sky.moonPosition - sky.observerPosition).normalized() : nadir;
    const double moonPhaseAngle = sky.moonPosition ? angleBetween(-s, m) / kDeg : 180.0;

    const Vec3d hm = sky.horizonMatrix * m;
    const Vec3d hs = sky.horizonMatrix * s;
    const double moonZenithDistance = 90.0 - altitudeInHorizon(hm) / kDeg;
    const double sunZenithDistance = 90.0 - altitudeInHorizon(hs) / kDeg;

    // Horizon axes: north, west, up.
    const Vec3d target(std::cos(azimuth) * std::cos(altitude), -std::sin(azimuth) * std::cos(altitude),
                       std::sin(altitude));
    const double moonDistance = angleBetween(target, hm.normalized()) / kDeg;
    const double sunDistance = angleBetween(target, hs.normalized()) / kDeg;

    const double year = 2000.0 + (t - 2451544.5) / 365.24219;
    const double month = 1.0 + 12.0 * (year - std::floor(year));

    return skyLimitingMagnitude(moonPhaseAngle, moonZenithDistance, moonDistance, sunZenithDistance,
                                sunDistance, relativeHumidity, temperature, sky.latitude / kDeg, 0.0, month,
                                year, 1.0, 90.0 - altitude / kDeg);
}

SkyGeometry skyGeometryAtTime(const Location& location, double t) {
    std::shared_ptr<AstroObject> moon = theMoon();
    std::shared_ptr<AstroObject> sun = theSun();
    SkyGeometry sky;
    sky.observerPosition = observerPositionAtTime(location, t);
    sky.sunPosition = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
    // The Moon comes from a feed whose record may have been left out: then the sky has no moonlight, and
    // the error is logged once each time the Moon goes missing (the event searches ask thousands of times).
    static std::atomic<bool> missingLogged{false};
    if (moon) {
        missingLogged = false;
        sky.moonPosition = moon->positionAtTime(t);
    } else if (!missingLogged.exchange(true)) {
        ORV_LOG_ERROR(std::string(kNoMoonlightMessage));
    }
    sky.horizonMatrix = location.horizonMatrixAtTime(t);
    sky.latitude = location.latitude;
    return sky;
}

double limitingMagnitudeAtSkyPosition(const Location& location, double t, double azimuth, double altitude,
                                      double temperature, double relativeHumidity) {
    return limitingMagnitudeAtSkyPosition(skyGeometryAtTime(location, t), t, azimuth, altitude, temperature,
                                          relativeHumidity);
}

} // namespace orvella
