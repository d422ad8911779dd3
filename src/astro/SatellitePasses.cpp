#include "astro/SatellitePasses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "astro/LimitingMagnitude.h"
#include "astro/ObserverPosition.h"
#include "astro/OrbitText.h"
#include "foundation/Logger.h"
#include "foundation/Solve.h"

namespace orvella {

namespace {

constexpr double kSiderealDay = 0.99726958;
// No real satellite goes round in less than about 85 minutes; a shorter period from a damaged element
// set must not make the revolution loop crawl.
constexpr double kShortestAdvance = 1.0 / 96.0;
constexpr double kSixSeconds = 6.944444444444444e-5;
constexpr double kOneMinute = 0.0006944444444444444;
// 0.1 km in light-years.
constexpr double kHeightTolerance = 1.0570008340246157e-14;
constexpr int kNewtonSteps = 29;
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kTwilightAltitude = -6.0 * kDeg;

// A horizon crossing of the height function near t by Newton steps of at most one minute.
std::optional<double> horizonCrossing(const std::function<double(double)>& height, double t) {
    for (int i = 0; i < kNewtonSteps; ++i) {
        const double h = height(t);
        if (std::fabs(h) < kHeightTolerance) return t;
        const double slope = (height(t + 1e-6) - height(t - 1e-6)) / 2e-6;
        double step = -h / slope;
        if (std::fabs(step) < kSixSeconds) return t;
        if (std::fabs(step) > kOneMinute) step = std::copysign(kOneMinute, step);
        if (!std::isfinite(step)) return std::nullopt;
        t += step;
    }
    return std::nullopt;
}

// (north, west, up) of a direction in the observer's horizon frame.
double elevationOf(const Vec3d& horizon) {
    return std::atan2(horizon[2], std::hypot(horizon[0], horizon[1]));
}

} // namespace

double heightAboveHorizon(AstroObject& object, const Location& location, double t) {
    const Vec3d p = object.positionAtTime(t);
    return location.zenithAtTime(t).dot(p - observerPositionAtTime(location, t));
}

bool readyToPredict(const Orbit& orbit, const Location& location, double now) {
    if (!location.isValid()) {
        ORV_LOG_ERROR("Cannot predict events, because location is currently invalid");
        return false;
    }
    const double d = now - orbit.epoch().value_or(std::numeric_limits<double>::quiet_NaN());
    if (!(std::fabs(d) <= 7.0)) {
        ORV_LOG_ERROR("Cannot predict events, because orbit is out of date by " +
                      orbittext::shortestDecimal(d) + " (> 7) days");
        return false;
    }
    return true;
}

std::vector<SatelliteAppearance> appearancesFrom(double from, double to, const Location& location,
                                                 double minAltitude, AstroObject& satellite,
                                                 const Orbit& orbit, double now) {
    std::vector<SatelliteAppearance> found;
    if (!readyToPredict(orbit, location, now)) return found;
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to)) return found;

    // One revolution, at most a sidereal day; a sidereal day for an orbit without a usable period.
    const std::optional<double> orbitalPeriod = orbit.orbitalPeriod();
    const double period =
        orbitalPeriod && *orbitalPeriod > 0 ? std::min(*orbitalPeriod, kSiderealDay) : kSiderealDay;
    const double advance = std::max(period, kShortestAdvance);

    auto height = [&](double t) { return heightAboveHorizon(satellite, location, t); };
    std::shared_ptr<AstroObject> sun = theSun();
    auto sunAltitude = [&](double t) {
        const Vec3d s = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
        return location.horizontalCoordinates(s - observerPositionAtTime(location, t), t)[1];
    };

    for (double a = from; a < to;) {
        const std::optional<double> culmination =
            findMaximum(height, nullptr, nullptr, a, period / 8.0, kSixSeconds, kHeightTolerance);
        if (!culmination) break;
        const double R = *culmination;
        const double next = std::max(a, R) + advance;
        auto examine = [&]() -> std::optional<SatelliteAppearance> {
            if (height(R) < 0) return std::nullopt;
            const std::optional<double> rise = horizonCrossing(height, R - kSixSeconds);
            if (!rise) return std::nullopt;
            const std::optional<double> set = horizonCrossing(height, R + kSixSeconds);
            if (!set) return std::nullopt;
            // Both crossings lie within half an hour of the culmination, so the sampling is bounded;
            // crossings out of order give no pass.
            if (!(*rise < *set)) return std::nullopt;
            if (satellite.eclipserAtTime(*rise) && satellite.eclipserAtTime(*set)) return std::nullopt;
            if (sunAltitude(*rise) > kTwilightAltitude && sunAltitude(*set) > kTwilightAltitude)
                return std::nullopt;

            double appear = 0, disappear = 0, maxElevation = 0, maxElevationTime = 0;
            double bestMagnitude = 9e99, bestTime = *rise;
            bool wasVisible = false, anyVisible = false;
            double t = *rise;
            for (int i = 0; t < *set; t = *rise + ++i * kSixSeconds) {
                const Vec3d o = observerPositionAtTime(location, t);
                const double m = satellite.apparentMagnitudeAtTime(o, t);
                const bool visible = m < 15.0;
                if (visible && !wasVisible) appear = t;
                if (!visible && wasVisible) disappear = t;
                if (m < bestMagnitude) {
                    bestMagnitude = m;
                    bestTime = t;
                }
                const double elevation =
                    elevationOf(location.horizonMatrixAtTime(t) * (satellite.positionAtTime(t) - o));
                if (visible && elevation > maxElevation) {
                    maxElevation = elevation;
                    maxElevationTime = t;
                }
                wasVisible = visible;
                anyVisible = anyVisible || visible;
            }
            if (wasVisible) disappear = t;
            // A pass never brighter than magnitude 15 has nothing to show.
            if (!anyVisible || maxElevation < minAltitude) return std::nullopt;

            const Vec3d o = observerPositionAtTime(location, bestTime);
            const Vec3d h = location.horizonMatrixAtTime(bestTime) * (satellite.positionAtTime(bestTime) - o);
            const double altitude = elevationOf(h);
            const double w = std::atan2(h[1], h[0]);
            const double twoPi = 2.0 * std::numbers::pi;
            const double azimuth = twoPi * std::floor(w / twoPi) - w + twoPi;
            const double lm =
                limitingMagnitudeAtSkyPosition(location, bestTime, azimuth, altitude, 15.0, 50.0);

            SatelliteAppearance pass;
            pass.objectId = satellite.uniqueId().value_or(std::string());
            pass.t_appear = appear;
            pass.t_max_elevation = maxElevationTime;
            pass.t_disappear = disappear;
            pass.max_brightness = bestMagnitude;
            pass.max_elevation = maxElevation;
            pass.prominence = lm - bestMagnitude;
            return pass;
        };
        if (auto pass = examine()) found.push_back(std::move(*pass));
        a = next;
    }
    return found;
}

} // namespace orvella
