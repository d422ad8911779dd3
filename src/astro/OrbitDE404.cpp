#include "astro/OrbitDE404.h"

#include <array>
#include <limits>
#include <numbers>

#include "astro/DE404Theory.h"
#include "astro/OrbitText.h"
#include "foundation/Fatal.h"
#include "foundation/Time.h"

namespace orvella {

namespace {

constexpr double kBuiltInPeriods[] = {0.0,      87.9691, 224.701, 365.256363004, 686.971,  4332.59,
                                      10759.22, 30688.5, 60182.0, 90560.0,       27.321661};

// The last answer of one computation on this thread, by TT date: the Earth (through the barycentre and
// the Moon) and the Moon of one date share the lunar series, and a horizon search asks for the observer's
// body and for the target at the same instant. The answers are those of the theory, digit for digit.
struct DateMemo {
    double tt = std::numeric_limits<double>::quiet_NaN();
    Vec3d value;
};

// The Moon's geocentric position on J2000 axes at a TT date.
Vec3d moonJ2000(double tt) {
    thread_local DateMemo memo;
    if (memo.tt == tt) return memo.value;
    Vec3d moon = lunarPosition(tt).rectangular;
    precessVector(moon, 1, tt);
    memo = {tt, moon};
    return moon;
}

} // namespace

OrbitDE404::OrbitDE404(int index) : index_(index), orbitalPeriod_(0) {
    if (index < 0 || index > kMaxIndex)
        fatal("OrbitDE404 index " + std::to_string(index) + " is outside 0...10");
    orbitalPeriod_ = kBuiltInPeriods[index];
}

OrbitDE404::OrbitDE404(int index, double orbitalPeriod) : index_(index), orbitalPeriod_(orbitalPeriod) {}

double OrbitDE404::builtInPeriod(int index) {
    if (index < 0 || index > kMaxIndex) return 0;
    return kBuiltInPeriods[index];
}

Vec3d OrbitDE404::positionAtTime(double t) const {
    if (index_ < 1 || index_ > kMaxIndex) return Vec3d(0, 0, 0);
    double tt = utToTT(t);
    if (index_ == kMoonIndex) return moonJ2000(tt);
    thread_local std::array<DateMemo, kMaxIndex + 1> memo;
    DateMemo& last = memo[std::size_t(index_)];
    if (last.tt == tt) return last.value;
    const Vec3d position = index_ == kEarthIndex
                               ? planetHeliocentricPosition(2, tt) - moonJ2000(tt) * kMoonMassFraction
                               : planetHeliocentricPosition(index_ - 1, tt);
    last = {tt, position};
    return position;
}

double OrbitDE404::maxMotion() const {
    return 2 * std::numbers::pi / orbitalPeriod_;
}

std::string OrbitDE404::description() const {
    return "<DE404 orbit, index = " + std::to_string(index_) +
           ", orbitalPeriod = " + orbittext::shortestDecimal(orbitalPeriod_) + ">";
}

} // namespace orvella
