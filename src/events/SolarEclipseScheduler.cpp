#include "events/SolarEclipseScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/AstroObject.h"
#include "astro/ObserverPosition.h"
#include "foundation/Mat.h"
#include "foundation/Solve.h"

namespace orvella {

namespace {
constexpr double kOneSecond = 1.1574074074074073e-05;
constexpr double kOneMinute = 0.0006944444444444444;
constexpr double kOneHour = 0.041666666666666664;
constexpr double kQuarterHour = 0.010416666666666666;
constexpr double kLightYearsPerLightDay = 0.0027379093307922614;
constexpr double kSunRadiusLy = 7.35355480230925e-8;
constexpr double kSynodicMonthDays = 29.530589;

double angleBetween(const Vec3d& a, const Vec3d& b) {
    double c = a.dot(b) / (a.length() * b.length());
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// Newton steps on F with a central-difference slope; NaN after 29 steps without convergence.
double contactTime(const std::function<double(double)>& F, double t, double stepLimit) {
    for (int step = 0; step < 29; ++step) {
        double f = F(t);
        if (std::abs(f) < 1e-4) return t;
        double slope = (F(t + 1e-6) - F(t - 1e-6)) / 2e-6;
        double dt = -f / slope;
        if (!std::isfinite(dt)) break;
        if (std::abs(dt) < 1e-4) return t + dt;
        t += std::clamp(dt, -stepLimit, stepLimit);
    }
    return std::numeric_limits<double>::quiet_NaN();
}
} // namespace

SolarEclipseScheduler& SolarEclipseScheduler::shared() {
    static SolarEclipseScheduler instance;
    return instance;
}

double SolarEclipseScheduler::newMoonAngleAtTime(double t) {
    auto earth = homePlanet();
    auto moon = theMoon();
    auto sun = theSun();
    if (!earth || !moon) return std::numeric_limits<double>::quiet_NaN();
    Vec3d sunPosition = sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
    Vec3d u = (earth->positionAtTime(t) - sunPosition).normalized();
    Vec3d m = moon->orbitalPositionAtTime(t);
    const Vec3d& pole = eclipticPole();
    return std::atan2(pole.cross(u).dot(m), (u * -1.0).dot(m));
}

std::optional<double> SolarEclipseScheduler::newMoonFrom(double t) {
    for (int step = 0; step < 29; ++step) {
        double f = newMoonAngleAtTime(t);
        if (!std::isfinite(f)) return std::nullopt;
        if (std::abs(f) < 1e-4) return t;
        double slope = (newMoonAngleAtTime(t + 1e-6) - newMoonAngleAtTime(t - 1e-6)) / 2e-6;
        double dt = -f / slope;
        if (!std::isfinite(dt)) return std::nullopt;
        if (std::abs(dt) < kOneSecond) return t + dt;
        t += std::clamp(dt, -14.0, 14.0);
    }
    return std::nullopt;
}

SolarEclipseScheduler::Discs SolarEclipseScheduler::sunMoonDiscs(const Location& observer, double t) {
    Discs discs;
    auto moon = theMoon();
    auto sun = theSun();
    if (!moon) return discs;
    Vec3d o = observerPositionAtTime(observer, t);
    double lightTime = (moon->positionAtTime(t) - o).length() / kLightYearsPerLightDay;
    Vec3d toMoon = moon->positionAtTime(t - lightTime) - o;
    Vec3d toSun = (sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0)) - o;
    discs.separation = angleBetween(toSun, toMoon);
    discs.sunRadius = std::asin(kSunRadiusLy / toSun.length());
    double r = 0;
    if (auto radii = moon->radii()) r = ((*radii)[0] + (*radii)[2]) / 2;
    discs.moonRadius = std::asin(r / toMoon.length());
    return discs;
}

std::optional<SolarEclipse> SolarEclipseScheduler::localCircumstances(const Location& observer,
                                                                      double newMoon) {
    auto separation = [&](double t) { return sunMoonDiscs(observer, t).separation; };
    std::optional<double> greatest = minimizeSquared(separation, newMoon, 14.0, kOneSecond, 1e-4);
    if (!greatest) return std::nullopt;
    double tMax = *greatest;
    auto sun = theSun();
    Vec3d toSun = (sun ? sun->positionAtTime(tMax) : Vec3d(0, 0, 0)) - observerPositionAtTime(observer, tMax);
    if (observer.horizontalCoordinates(toSun, tMax)[1] < 0) return std::nullopt;

    Discs d = sunMoonDiscs(observer, tMax);
    double s = d.separation, R = d.sunRadius, r = d.moonRadius;
    SolarEclipse eclipse;
    eclipse.tMax = tMax;
    auto outer = [&](double t) {
        Discs x = sunMoonDiscs(observer, t);
        return x.separation - (x.sunRadius + x.moonRadius);
    };
    if (R > s + r || R < r - s) {
        eclipse.type = R > s + r ? SolarEclipse::Class::annular : SolarEclipse::Class::total;
        bool annular = eclipse.type == SolarEclipse::Class::annular;
        auto inner = [&](double t) {
            Discs x = sunMoonDiscs(observer, t);
            return x.separation - (annular ? x.sunRadius - x.moonRadius : x.moonRadius - x.sunRadius);
        };
        eclipse.t1 = contactTime(outer, tMax - kOneHour, kQuarterHour);
        eclipse.t2 = contactTime(inner, tMax - kOneMinute, kOneMinute);
        eclipse.t3 = contactTime(inner, tMax + kOneMinute, kOneMinute);
        eclipse.t4 = contactTime(outer, tMax + kOneHour, kQuarterHour);
    } else if (r < R + s && r > s - R) {
        eclipse.type = SolarEclipse::Class::partial;
        eclipse.t1 = contactTime(outer, tMax - kOneHour, kQuarterHour);
        eclipse.t2 = contactTime(outer, tMax + kOneHour, kQuarterHour);
    } else {
        return std::nullopt;
    }
    return eclipse;
}

AlertList SolarEclipseScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList SolarEclipseScheduler::calculateNotificationsAt(double now) {
    AlertList eclipses;
    const double end = now + 3652.4219;
    const Location& observer = *Location::current();
    double t = now;
    while (t <= end) {
        std::optional<double> newMoon = newMoonFrom(t);
        if (!newMoon) {
            // No convergence: go on with the next lunation.
            t += kSynodicMonthDays;
            continue;
        }
        if (*newMoon > end) break;
        if (*newMoon > now) {
            Discs d = sunMoonDiscs(observer, *newMoon);
            if ((d.separation + d.sunRadius - d.moonRadius) / (2 * d.sunRadius) < 1.1) {
                if (auto eclipse = localCircumstances(observer, *newMoon)) {
                    auto alert = std::make_shared<SolarEclipse>(*eclipse);
                    alert->topic = "sun.eclipse";
                    eclipses.push_back(std::move(alert));
                }
            }
        }
        t = *newMoon + kSynodicMonthDays;
    }
    return eclipses;
}

} // namespace orvella
