#include "events/SolarEclipseScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "astro/AstroObject.h"
#include "astro/ObserverPosition.h"
#include "astro/RootSearch.h"
#include "foundation/Mat.h"
#include "foundation/Solve.h"

namespace orvella {

namespace {
constexpr double kOneSecond = 1.1574074074074073e-05;
constexpr double kOneMinute = 0.0006944444444444444;
constexpr double kQuarterHour = 0.010416666666666666;
constexpr double kSunRadiusLy = 7.35355480230925e-8;
constexpr double kSynodicMonthDays = 29.530589;

double angleBetween(const Vec3d& a, const Vec3d& b) {
    double c = a.dot(b) / (a.length() * b.length());
    return std::acos(std::clamp(c, -1.0, 1.0));
}

constexpr double kTenthSecond = kOneSecond / 10;
constexpr double kGreatestSearchHalfWidth = 0.3;             // days
constexpr double kGreatestSearchStep = 0.006944444444444444; // ten minutes
constexpr double kMaxPartialHalfDuration = 0.2;              // days
constexpr double kMaxCentralHalfDuration = 0.01;             // days

// The contact of F (negative during the phase, positive outside) next to tMax, in the direction of
// `step`: steps from tMax until F turns positive, then converges on the root to a tenth of a second. NaN
// when F stays negative for `span` days.
template <class F> double contactAround(F&& contact, double tMax, double step, double span) {
    double inside = tMax, insideValue = contact(tMax);
    if (!(insideValue < 0)) return std::numeric_limits<double>::quiet_NaN();
    for (double offset = step; std::abs(offset) <= span + std::abs(step) / 2; offset += step) {
        const double t = tMax + offset;
        const double value = contact(t);
        if (!std::isfinite(value)) break;
        if (value >= 0) return bracketedRoot(contact, inside, t, insideValue, value, kTenthSecond);
        inside = t;
        insideValue = value;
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
    Vec3d toMoon = lightTimePositionAtTime(*moon, o, t) - o;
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
    // Greatest eclipse: the least Sun-Moon separation seen from the place. The topocentric Moon can lead
    // or trail the geocentric new moon by a few hours; sample that span, then converge on the minimum.
    auto separation = [&](double t) { return sunMoonDiscs(observer, t).separation; };
    double best = newMoon, bestValue = separation(newMoon);
    for (double t = newMoon - kGreatestSearchHalfWidth; t <= newMoon + kGreatestSearchHalfWidth;
         t += kGreatestSearchStep) {
        const double value = separation(t);
        if (value < bestValue) {
            best = t;
            bestValue = value;
        }
    }
    const double tMax =
        bracketedMinimum(separation, best - kGreatestSearchStep, best + kGreatestSearchStep, kTenthSecond).x;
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
        eclipse.t1 = contactAround(outer, tMax, -kQuarterHour, kMaxPartialHalfDuration);
        eclipse.t2 = contactAround(inner, tMax, -kOneMinute, kMaxCentralHalfDuration);
        eclipse.t3 = contactAround(inner, tMax, kOneMinute, kMaxCentralHalfDuration);
        eclipse.t4 = contactAround(outer, tMax, kQuarterHour, kMaxPartialHalfDuration);
    } else if (r < R + s && r > s - R) {
        eclipse.type = SolarEclipse::Class::partial;
        eclipse.t1 = contactAround(outer, tMax, -kQuarterHour, kMaxPartialHalfDuration);
        eclipse.t2 = contactAround(outer, tMax, kQuarterHour, kMaxPartialHalfDuration);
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
    const double end = now + calculationTimespan();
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
