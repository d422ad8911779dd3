#include "events/IridiumFlareScheduler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "astro/LimitingMagnitude.h"
#include "astro/ObserverPosition.h"
#include "foundation/Logger.h"
#include "foundation/Solve.h"
#include "foundation/Time.h"
#include "platform/Translate.h"
#include "sky/MovingObject.h"

namespace orvella {

namespace {
constexpr double kH = 1.1574074074074074e-6; // 0.1 s
constexpr double kH2 = 1.3395919067215364e-12;
constexpr double kOneSecond = 1.1574074074074073e-05;
constexpr double kTwoSeconds = 2.3148148148148147e-05;
constexpr double kOneMinute = 0.0006944444444444444;
constexpr double kTwentyFiveMinutes = 0.01736111111111111;
constexpr double kHundredMinutes = 0.06944444444444443;
constexpr double kMinimumAltitude = 0.2617993877991494; // 15 degrees

Vec3d sunPositionAtTime(double t) {
    auto sun = theSun();
    return sun ? sun->positionAtTime(t) : Vec3d(0, 0, 0);
}

double sunAltitude(const Location& observer, double t) {
    Vec3d v = observer.horizonMatrixAtTime(t) * (sunPositionAtTime(t) - observerPositionAtTime(observer, t));
    return std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
}

double sunAltitudeRate(const Location& observer, double t) {
    return (sunAltitude(observer, t + 1e-6) - sunAltitude(observer, t - 1e-6)) / 2e-6;
}

struct Derivatives {
    double f, d1, d2;
};
Derivatives derivatives(const std::function<double(double)>& f, double t) {
    double f0 = f(t), fm = f(t - kH), fp = f(t + kH);
    return {f0, (fp - fm) / (2 * kH), (fm + fp - 2 * f0) / kH2};
}

bool inShadow(AstroObject& satellite, double t) {
    auto earth = homePlanet();
    if (!earth) return false;
    auto radii = earth->radii();
    if (!radii) return false;
    return segmentIntersectsSphere(sunPositionAtTime(t), earth->positionAtTime(t), (*radii)[2],
                                   satellite.positionAtTime(t));
}

// One rise or set search of the quadratic height model; nothing when the model has no root.
std::optional<double> quadraticRoot(const std::function<double(double)>& height, double t, bool rising) {
    for (int i = 0; i < 20; ++i) {
        Derivatives h = derivatives(height, t);
        double D = h.d1 * h.d1 - 2 * h.d2 * h.f;
        if (D < 0) return std::nullopt;
        double step = rising ? (std::sqrt(D) - h.d1) / h.d2 : (-h.d1 - std::sqrt(D)) / h.d2;
        if (!std::isfinite(step)) return std::nullopt;
        if (std::abs(step) < kOneSecond) return t;
        if (i == 19) break;
        t += step;
    }
    return std::nullopt;
}
} // namespace

IridiumFlareScheduler& IridiumFlareScheduler::shared() {
    static IridiumFlareScheduler instance;
    return instance;
}

std::optional<std::pair<double, double>>
IridiumFlareScheduler::nextNight(double b, double c, const Location& observer, double limit) {
    if (!(sunAltitude(observer, b) < limit)) {
        while (true) {
            if (b > c) return std::nullopt;
            double rate = sunAltitudeRate(observer, b);
            double step = 0.25;
            if (!(rate > 0)) {
                step = std::clamp((limit - sunAltitude(observer, b)) / rate, -0.25, 0.25);
                if (std::abs(step) < kTwoSeconds) break;
            }
            b += step;
        }
    }
    double d = b + 0.25;
    while (true) {
        if (d > c) return std::make_pair(b, c);
        double rate = sunAltitudeRate(observer, d);
        double step = 0.25;
        if (!(rate < 0)) {
            step = std::clamp((limit - sunAltitude(observer, d)) / rate, -0.25, 0.25);
            if (std::abs(step) < kTwoSeconds) break;
        }
        d += step;
    }
    return std::make_pair(b, d);
}

void IridiumFlareScheduler::flaresInNight(const Candidate& candidate, double start, double stop,
                                          const Location& observer,
                                          std::vector<std::shared_ptr<IridiumFlare>>& flares) {
    AstroObject& sat = *candidate.satellite;
    auto height = [&](double t) {
        return observer.zenithAtTime(t).dot(sat.positionAtTime(t) - observerPositionAtTime(observer, t));
    };
    for (double L = start;; L += kHundredMinutes) {
        // The culmination: Newton steps on the height's slope.
        std::optional<double> culmination;
        double t = L;
        for (int i = 0; i < 20; ++i) {
            Derivatives h = derivatives(height, t);
            if (h.d2 >= 0) {
                t += kTwentyFiveMinutes;
                continue;
            }
            double n = -h.d1 / h.d2;
            if (std::abs(n) < kOneSecond) {
                culmination = t;
                break;
            }
            t += std::clamp(n, -kTwentyFiveMinutes, kTwentyFiveMinutes);
        }
        if (!culmination) {
            // Keeps trying every 100 minutes, but not past the night.
            if (L > stop) return;
            continue;
        }
        if (*culmination < start) continue;
        if (*culmination > stop) return;
        double tc = *culmination;
        if (!(height(tc) > 0)) continue;
        std::optional<double> rise = quadraticRoot(height, tc, true);
        std::optional<double> set = rise ? quadraticRoot(height, tc, false) : std::nullopt;
        if (!rise || !set) continue;
        if (inShadow(sat, *rise) && inShadow(sat, *set)) continue;
        if (*set < tc || tc < *rise) continue;

        for (const auto& vector : candidate.flareVectors) {
            Vec3d n = vector->vector.normalized();
            auto g = [&](double x) {
                Mat3d frame = sat.orbitalFrameAtTime(x);
                Vec3d p = sat.positionAtTime(x);
                Vec3d toSun = frame * (sunPositionAtTime(x) - p).normalized();
                Vec3d toObserver = frame * (observerPositionAtTime(observer, x) - p).normalized();
                return n.dot((toSun + toObserver).normalized());
            };
            std::optional<double> peak;
            double x = tc;
            for (int i = 0; i < 20; ++i) {
                Derivatives d = derivatives(g, x);
                double step = kOneMinute;
                if (d.d2 < 0) {
                    double r = -d.d1 / d.d2;
                    if (std::abs(r) < kH) {
                        peak = x;
                        break;
                    }
                    step = std::clamp(r, -kOneMinute, kOneMinute);
                }
                x += step;
                if (x < *rise || x > *set) break;
            }
            if (!peak) continue;
            double tp = *peak;
            Vec3d o = observerPositionAtTime(observer, tp);
            Vec3d p = sat.positionAtTime(tp);
            Vec2d horizontal = observer.horizontalCoordinates(p - o, tp);
            if (horizontal[1] < kMinimumAltitude) continue;
            if (inShadow(sat, tp)) continue;
            double cosine = g(tp);
            if (cosine < 0.9998) continue;
            double m = sat.apparentMagnitudeAtTime(o, tp);
            if (m > 1) continue;
            Mat3d frame = sat.orbitalFrameAtTime(tp);
            Vec3d toSun = frame * (sunPositionAtTime(tp) - p);
            Vec3d reflected = (toSun * -1.0 + n * (2 * toSun.dot(n))).normalized();
            Vec3d toObserver = frame * (o - p);
            auto flare = std::make_shared<IridiumFlare>();
            flare->jD = tp;
            flare->angle = std::acos(std::clamp(cosine, -1.0, 1.0));
            flare->distance = (toObserver - reflected * toObserver.dot(reflected)).length();
            flare->commonName = candidate.commonName;
            flare->_targetId = candidate.targetId;
            flare->horizontal = horizontal;
            flare->mag = m;
            flare->mirrorName = vector->name;
            flare->visibility =
                limitingMagnitudeAtSkyPosition(observer, tp, horizontal[0], horizontal[1], 15, 50) - m;
            flare->topic = "iridium.flares";
            flares.push_back(std::move(flare));
        }
    }
}

AlertList IridiumFlareScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList IridiumFlareScheduler::calculateNotificationsAt(double now) {
    auto started = std::chrono::steady_clock::now();
    std::vector<Candidate> candidates;
    for (const auto& satellite : MovingObject::satellites()) {
        const auto& calculator = satellite->brightnessCalculator();
        if (!calculator) continue;
        auto vectors = calculator->flareVectors();
        if (vectors.empty()) continue;
        candidates.push_back({satellite.get(), vectors,
                              Translate::usingDictionary(satellite->names, std::nullopt).value_or("?"),
                              satellite->uniqueId().value_or("")});
    }
    const Location& observer = *Location::current();
    std::vector<std::shared_ptr<IridiumFlare>> flares;
    if (!candidates.empty()) {
        double w = now;
        const double end = now + calculationTimespan();
        while (w < end) {
            auto night = nextNight(w, end, observer, -5 * std::numbers::pi / 180);
            if (!night) break;
            for (const Candidate& c : candidates)
                flaresInNight(c, night->first, night->second, observer, flares);
            w = night->second + kOneMinute;
        }
    }
    std::stable_sort(flares.begin(), flares.end(),
                     [](const auto& a, const auto& b) { return a->jD < b->jD; });
    AlertList alerts;
    for (auto& flare : flares) {
        ORV_LOG_INFO(flare->description());
        alerts.push_back(flare);
    }
    char line[64];
    std::snprintf(line, sizeof line, "\nCalculation time: %.2f seconds",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    ORV_LOG_INFO(line);
    return alerts;
}

} // namespace orvella
