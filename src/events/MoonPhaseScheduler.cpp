#include "events/MoonPhaseScheduler.h"

#include <cmath>

#include "astro/AstroObject.h"
#include "events/MeeusTables.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr double kKilometreLy = 1.0570008340246156e-13;

int phaseTypeOfLunation(double k) {
    long long quarter = std::llround(4 * k);
    return static_cast<int>(((quarter % 4) + 4) % 4);
}
} // namespace

MoonPhaseScheduler& MoonPhaseScheduler::shared() {
    static MoonPhaseScheduler instance;
    return instance;
}

double MoonPhaseScheduler::phaseJDE(double k) {
    int type = phaseTypeOfLunation(k);
    double T = k / 1236.85;
    double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T2 - 0.00000015 * T3 + 0.00000000073 * T4;
    double E = 1 - 0.002516 * T - 0.0000074 * T2;
    double M = (2.5534 + 29.1053567 * k - 0.0000014 * T2 - 0.00000011 * T3) * kDegree;
    double Mp = (201.5643 + 385.81693528 * k + 0.0107582 * T2 + 0.00001238 * T3 - 0.000000058 * T4) * kDegree;
    double F = (160.7108 + 390.67050284 * k - 0.0016118 * T2 - 0.00000227 * T3 + 0.000000011 * T4) * kDegree;
    double Om = (124.7746 - 1.56375588 * k + 0.0020672 * T2 + 0.00000215 * T3) * kDegree;

    const auto& terms = type == 0   ? meeus::kNewMoonTerms
                        : type == 2 ? meeus::kFullMoonTerms
                                    : meeus::kQuarterTerms;
    for (const auto& term : terms) {
        double e = term.ePower == 0 ? 1.0 : (term.ePower == 1 ? E : E * E);
        jde += term.coefficient * e * std::sin(term.mPrime * Mp + term.m * M + term.f * F + term.omega * Om);
    }
    for (const auto& a : meeus::kPlanetaryArguments) {
        jde += a.amplitude * std::sin((a.constant + a.perK * k + a.t2 * T2) * kDegree);
    }
    if (type == 1 || type == 3) {
        double w = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mp) - 0.00002 * std::cos(Mp - M) +
                   0.00002 * std::cos(Mp + M) + 0.00002 * std::cos(2 * F);
        jde += type == 1 ? w : -w;
    }
    return jde;
}

PrincipalPhase MoonPhaseScheduler::principalPhase(double k) {
    return {PhaseType(phaseTypeOfLunation(k)), ttToUT(phaseJDE(k))};
}

double MoonPhaseScheduler::lunationAtOrAfter(double t) {
    // The mean phases (49.1 without its periodic terms) from the new moon of 2000 January 6 give the
    // estimate; a true phase lies within about 15 hours of its mean one, well under the week between
    // phases, so at most a step either way settles it.
    double k = std::ceil(4 * (t - 2451550.09766) / 29.530588861) * 0.25;
    while (principalPhase(k - 0.25).t >= t)
        k -= 0.25;
    while (principalPhase(k).t < t)
        k += 0.25;
    return k;
}

double MoonPhaseScheduler::lunationNearest(double t) {
    const double k = lunationAtOrAfter(t);
    return t - principalPhase(k - 0.25).t < principalPhase(k).t - t ? k - 0.25 : k;
}

std::vector<std::shared_ptr<Phase>> MoonPhaseScheduler::phases(const std::string& topic, double start,
                                                               double end) {
    std::vector<std::shared_ptr<Phase>> result;
    double k = lunationAtOrAfter(start);
    std::shared_ptr<AstroObject> moon = theMoon();
    std::shared_ptr<AstroObject> home = homePlanet();
    std::optional<std::string> moonId = moon ? moon->uniqueId() : std::nullopt;
    double t = 0;
    do {
        const PrincipalPhase principal = principalPhase(k);
        t = principal.t;
        auto phase = std::make_shared<Phase>();
        phase->_targetId = moonId;
        phase->useTypeWithValue(int(principal.type));
        phase->t = t;
        phase->topic = topic;
        if (moon && home) {
            double d = (moon->positionAtTime(t) - home->positionAtTime(t)).length() / kKilometreLy;
            phase->supermoonFactor = (406700.0 - d) / 50300.0;
        }
        ORV_LOG_INFO(phase->description());
        result.push_back(std::move(phase));
        k += 0.25;
    } while (t < end);
    return result;
}

AlertList MoonPhaseScheduler::calculateNotifications() {
    return calculateNotificationsAt(julianDateNow());
}

AlertList MoonPhaseScheduler::calculateNotificationsAt(double now) {
    AlertList alerts;
    for (auto& phase : phases("moon.phase", now - 7.0, now + calculationTimespan()))
        alerts.push_back(phase);
    return alerts;
}

} // namespace orvella
