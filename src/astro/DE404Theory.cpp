#include "astro/DE404Theory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <vector>

namespace orvella {

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kDaysPerCentury = 36525.0;
constexpr double kDaysPer10000Years = 3652500.0;
constexpr double kLunarMeanDistanceKm = 385000.52899;

// Reduces arcseconds to [0, 1296000).
double reduceArcseconds(double x) {
    return x - kArcsecondsPerTurn * std::floor(x / kArcsecondsPerTurn);
}

// Highest multiple of any planet's mean longitude in the nine series (Mars in the Mars series).
constexpr int kMaxPlanetHarmonic = 24;

// Ecliptic polar coordinates to equatorial rectangular ones with the given obliquity.
Vec3d eclipticToEquatorialRect(double longitude, double latitude, double radius, const Obliquity& ob) {
    double cosB = std::cos(latitude);
    double x = radius * cosB * std::cos(longitude);
    double y = radius * cosB * std::sin(longitude);
    double z = radius * std::sin(latitude);
    return Vec3d(x, ob.cosEpsilon * y - ob.sinEpsilon * z, ob.sinEpsilon * y + ob.cosEpsilon * z);
}

// Combines the multiples of a term's arguments into (cos A, sin A) by the addition theorems.
// sine[m] and cosine[m] hold the tables of argument m; a multiple beyond a table's filled part reads
// zero there, as in the published program.
struct Angle {
    double c = 0, s = 0;
    bool started = false;
    void add(double su, double cu) {
        if (!started) {
            s = su;
            c = cu;
            started = true;
        } else {
            double t = su * c + cu * s;
            c = cu * c - su * s;
            s = t;
        }
    }
};

} // namespace

Obliquity meanObliquity(double jd) {
    static constexpr double coefficients[] = {2.45e-10,  5.79e-9, 2.787e-7, 7.12e-7,   -3.905e-5, -0.0024967,
                                              -0.005138, 1.9989,  -0.0152,  -468.0927, 84381.412};
    double tau = (jd - kJ2000) / kDaysPerCentury / 10.0;
    double eps = coefficients[0];
    for (int i = 1; i < 11; ++i)
        eps = eps * tau + coefficients[i];
    eps *= kArcsecondsToRadians;
    return Obliquity{eps, std::cos(eps), std::sin(eps)};
}

void multipleAngleSinCos(double* sine, double* cosine, int count, double angle) {
    if (count < 1) return;
    double su = std::sin(angle);
    double cu = std::cos(angle);
    sine[0] = su;
    cosine[0] = cu;
    if (count < 2) return;
    double sv = 2.0 * su * cu;
    double cv = cu * cu - su * su;
    sine[1] = sv;
    cosine[1] = cv;
    for (int i = 2; i < count; ++i) {
        double s = su * cv + cu * sv;
        cv = cu * cv - su * sv;
        sv = s;
        sine[i] = sv;
        cosine[i] = cv;
    }
}

namespace {

// A series' argument stream decoded once into what the sum reads: for each periodic term the number of
// its arguments, its power of T and, per argument, one index into the multiples table that already holds
// the sign (the second half holds the negated sines); a polynomial term is kPolynomial and its power.
// The sum then does exactly the published program's arithmetic, in its order, without reading signs and
// planet numbers from the stream at every date.
constexpr int kPlanetMultiples = 9 * kMaxPlanetHarmonic;
constexpr std::uint16_t kPolynomial = 0xffff;
constexpr std::uint16_t kEnd = 0xfffe;

std::vector<std::uint16_t> decodeArguments(const de404::PlanetSeriesTable& table) {
    std::vector<std::uint16_t> out;
    const std::int8_t* p = table.argumentTable.data();
    for (;;) {
        int np = *p++;
        if (np < 0) break;
        if (np == 0) {
            out.push_back(kPolynomial);
            out.push_back(std::uint16_t(*p++));
            continue;
        }
        const std::size_t header = out.size();
        out.push_back(0);
        out.push_back(0);
        std::uint16_t count = 0;
        for (int ip = 0; ip < np; ++ip) {
            int j = *p++;
            int m = *p++ - 1;
            if (j == 0) continue;
            const int index = m * kMaxPlanetHarmonic + std::abs(j) - 1;
            out.push_back(std::uint16_t(j < 0 ? index + kPlanetMultiples : index));
            ++count;
        }
        out[header] = count;
        out[header + 1] = std::uint16_t(*p++);
    }
    out.push_back(kEnd);
    return out;
}

const std::vector<std::uint16_t>& decodedArguments(const de404::PlanetSeriesTable& table,
                                                   std::vector<std::uint16_t>& scratch) {
    static const std::array<std::vector<std::uint16_t>, 9> builtIn = [] {
        std::array<std::vector<std::uint16_t>, 9> decoded;
        for (std::size_t i = 0; i < decoded.size(); ++i)
            decoded[i] = decodeArguments(de404::planetSeriesTables[i]);
        return decoded;
    }();
    const std::ptrdiff_t i = &table - de404::planetSeriesTables.data();
    if (i >= 0 && i < std::ptrdiff_t(builtIn.size())) return builtIn[std::size_t(i)];
    scratch = decodeArguments(table);
    return scratch;
}

} // namespace

EclipticPolar planetSeriesEvaluate(const de404::PlanetSeriesTable& table, double jd) {
    constexpr int kMax = kMaxPlanetHarmonic;
    // The multiples of the nine mean longitudes at one date, shared by the series of every planet asked
    // for that date on this thread, with the negated sines after the sines. Each table is filled in order
    // by the same recurrence, so a longer table begins with exactly the values of a shorter one.
    struct Multiples {
        double T = std::numeric_limits<double>::quiet_NaN();
        int filled[9] = {};
        double sine[2 * kPlanetMultiples];
        double cosine[2 * kPlanetMultiples];
    };
    thread_local Multiples multiples;

    double T = (jd - kJ2000) / kDaysPer10000Years;
    if (!(multiples.T == T)) {
        multiples.T = T;
        std::fill(std::begin(multiples.filled), std::end(multiples.filled), 0);
    }
    for (int i = 0; i < 9; ++i) {
        int h = std::min(int(table.maxHarmonic[i]), kMax);
        const int filled = multiples.filled[i];
        if (h <= filled) continue;
        double* sine = multiples.sine + i * kMax;
        double* cosine = multiples.cosine + i * kMax;
        if (filled < 2) {
            const auto& ml = de404::planetMeanLongitudes[i];
            double lambda = (reduceArcseconds(ml.frequency * T) + ml.phase) * kArcsecondsToRadians;
            multipleAngleSinCos(sine, cosine, h, lambda);
        } else {
            // Go on with the recurrence where the shorter table stopped: the same steps, the same digits.
            const double su = sine[0], cu = cosine[0];
            double sv = sine[filled - 1], cv = cosine[filled - 1];
            for (int k = filled; k < h; ++k) {
                double next = su * cv + cu * sv;
                cv = cu * cv - su * sv;
                sv = next;
                sine[k] = sv;
                cosine[k] = cv;
            }
        }
        for (int k = filled < 2 ? 0 : filled; k < h; ++k) {
            sine[k + kPlanetMultiples] = -sine[k];
            cosine[k + kPlanetMultiples] = cosine[k];
        }
        multiples.filled[i] = h;
    }
    const double* sine = multiples.sine;
    const double* cosine = multiples.cosine;

    std::vector<std::uint16_t> scratch;
    const std::uint16_t* p = decodedArguments(table, scratch).data();
    const double* pl = table.longitudeTable.data();
    const double* pb = table.latitudeTable.data();
    const double* pr = table.radiusTable.data();
    double sl = 0, sb = 0, sr = 0;

    for (;;) {
        const std::uint16_t np = *p++;
        if (np == kEnd) break;
        if (np == kPolynomial) {
            // Polynomial term, highest power first.
            int nt = *p++;
            double cu = *pl++;
            for (int ip = 0; ip < nt; ++ip)
                cu = cu * T + *pl++;
            sl += reduceArcseconds(cu);
            cu = *pb++;
            for (int ip = 0; ip < nt; ++ip)
                cu = cu * T + *pb++;
            sb += cu;
            cu = *pr++;
            for (int ip = 0; ip < nt; ++ip)
                cu = cu * T + *pr++;
            sr += cu;
            continue;
        }
        const int nt = *p++;
        // (cos A, sin A) of the sum of the arguments by the addition theorems.
        double ac = 0, as = 0;
        if (np > 0) {
            as = sine[*p];
            ac = cosine[*p];
            ++p;
            for (int ip = 1; ip < np; ++ip, ++p) {
                const double su = sine[*p], cu = cosine[*p];
                const double next = su * ac + cu * as;
                ac = cu * ac - su * as;
                as = next;
            }
        }
        // Amplitudes: (cos, sin) pairs as polynomials in T.
        auto amplitude = [&](const double*& q) {
            double cu = *q++;
            double su = *q++;
            for (int ip = 0; ip < nt; ++ip) {
                cu = cu * T + *q++;
                su = su * T + *q++;
            }
            return cu * ac + su * as;
        };
        sl += amplitude(pl);
        sb += amplitude(pb);
        sr += amplitude(pr);
    }

    EclipticPolar out;
    out.longitude = kArcsecondsToRadians * sl;
    out.latitude = kArcsecondsToRadians * sb;
    out.radius = kArcsecondsToRadians * table.meanDistance * sr + table.meanDistance;
    return out;
}

Vec3d planetHeliocentricPosition(int body, double jd) {
    if (body < 0 || body > 8) return Vec3d(0, 0, 0);
    EclipticPolar polar = planetSeriesEvaluate(de404::planetSeriesTables[body], jd);
    static const Obliquity j2000 = meanObliquity(kJ2000);
    return eclipticToEquatorialRect(polar.longitude, polar.latitude, polar.radius, j2000);
}

namespace {

// The lunar series' arguments decoded once, as for the planets: per row the count of its non-zero
// multiples and, per multiple, an index into the lunar multiples table with the sign folded in (the
// second half of the table holds the negated sines; a multiple beyond a table's filled part reads zero,
// negated -0, exactly as the program's negation of the zero it reads).
constexpr int kLunarMultiples = 4 * 8;

struct LunarArguments {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 4> index{};
};

template <std::size_t Rows, std::size_t Columns>
std::array<LunarArguments, Rows>
decodeLunar(const std::array<std::array<std::int16_t, Columns>, Rows>& table) {
    std::array<LunarArguments, Rows> out{};
    for (std::size_t r = 0; r < Rows; ++r)
        for (int m = 0; m < 4; ++m) {
            const int j = table[r][std::size_t(m)];
            if (j == 0) continue;
            const int index = m * 8 + std::abs(j) - 1;
            out[r].index[out[r].count++] = std::uint8_t(j < 0 ? index + kLunarMultiples : index);
        }
    return out;
}

// The explicit terms come in runs with one argument (the sine and cosine of it, times powers of T, for
// longitude, latitude and distance). The argument is summed, and each of its sine and cosine taken,
// once per run: the same operations on the same numbers as term by term.
struct ExplicitArgument {
    bool newArgument = true;
    bool runNeedsSine = false, runNeedsCosine = false; // on the run's first term
    std::uint8_t count = 0;
    std::array<std::uint8_t, 10> element{};
};

std::array<ExplicitArgument, de404::lunarExplicitTerms.size()> decodeExplicit() {
    std::array<ExplicitArgument, de404::lunarExplicitTerms.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const de404::LunarExplicitTerm& term = de404::lunarExplicitTerms[i];
        out[i].newArgument = i == 0 || term.phase != de404::lunarExplicitTerms[i - 1].phase ||
                             term.multiples != de404::lunarExplicitTerms[i - 1].multiples;
        std::size_t first = i;
        while (!out[first].newArgument)
            --first;
        (term.sine ? out[first].runNeedsSine : out[first].runNeedsCosine) = true;
        for (int e = 0; e < 10; ++e)
            if (term.multiples[std::size_t(e)] != 0) out[i].element[out[i].count++] = std::uint8_t(e);
    }
    return out;
}

} // namespace

LunarPosition lunarPosition(double jd) {
    using namespace de404;
    static const auto lrArguments = decodeLunar(lunarLR);
    static const auto lrtArguments = decodeLunar(lunarLRT);
    static const auto lrt2Arguments = decodeLunar(lunarLRT2);
    static const auto mbArguments = decodeLunar(lunarMB);
    static const auto btArguments = decodeLunar(lunarBT);
    static const auto bt2Arguments = decodeLunar(lunarBT2);
    static const auto explicitArguments = decodeExplicit();

    Obliquity ob = meanObliquity(jd);
    double T = (jd - kJ2000) / kDaysPerCentury;
    double T2 = T * T;

    // Mean elements, arcseconds.
    double el[10];
    for (int e = 0; e < 10; ++e) {
        const LunarMeanElement& m = lunarMeanElements[e];
        double higher = 0;
        for (int k = 10; k >= 2; --k)
            higher = higher * T + m.higher[k];
        el[e] = reduceArcseconds(m.constant + m.rate * T) + higher * T2;
    }

    // Multiple angles of D (6), l', l and F (4 each); a multiple beyond those reads zero. The negated
    // sines follow the sines.
    double sine[2 * kLunarMultiples] = {};
    double cosine[2 * kLunarMultiples] = {};
    static constexpr int limits[4] = {6, 4, 4, 4};
    for (int i = 0; i < 4; ++i)
        multipleAngleSinCos(sine + 8 * i, cosine + 8 * i, limits[i], el[i] * kArcsecondsToRadians);
    for (int k = 0; k < kLunarMultiples; ++k) {
        sine[k + kLunarMultiples] = -sine[k];
        cosine[k + kLunarMultiples] = cosine[k];
    }

    auto argument = [&](const LunarArguments& row) {
        Angle a;
        for (int i = 0; i < row.count; ++i)
            a.add(sine[row.index[std::size_t(i)]], cosine[row.index[std::size_t(i)]]);
        return a;
    };

    double lon = 0, lat = 0, dist = 0;

    // Second- and first-order series in T, 1e-5 units.
    double lonT2 = 0, distT2 = 0, latT2 = 0;
    for (std::size_t r = 0; r < lunarLRT2.size(); ++r) {
        const auto& row = lunarLRT2[r];
        Angle a = argument(lrt2Arguments[r]);
        lonT2 += row[4] * a.s;
        distT2 += row[5] * a.c;
    }
    for (std::size_t r = 0; r < lunarBT2.size(); ++r) {
        Angle a = argument(bt2Arguments[r]);
        latT2 += lunarBT2[r][4] * a.s;
    }
    double lonT1 = 0, distT1 = 0, latT1 = 0;
    for (std::size_t r = 0; r < lunarLRT.size(); ++r) {
        const auto& row = lunarLRT[r];
        Angle a = argument(lrtArguments[r]);
        lonT1 += (10000.0 * row[4] + row[5]) * a.s;
        if (row[7] != 0) distT1 += (10000.0 * row[6] + row[7]) * a.c;
    }
    for (std::size_t r = 0; r < lunarBT.size(); ++r) {
        Angle a = argument(btArguments[r]);
        latT1 += lunarBT[r][4] * a.s;
    }
    lon += 1e-5 * (T * lonT1 + T2 * lonT2);
    lat += 1e-5 * (T * latT1 + T2 * latT2);
    dist += 1e-5 * (T * distT1 + T2 * distT2);

    // Explicit planetary perturbations and secular terms.
    double sinPhi = 0, cosPhi = 0;
    for (std::size_t i = 0; i < lunarExplicitTerms.size(); ++i) {
        const LunarExplicitTerm& term = lunarExplicitTerms[i];
        const ExplicitArgument& arg = explicitArguments[i];
        if (arg.newArgument) {
            double phi = term.phase;
            for (int n = 0; n < arg.count; ++n) {
                const int e = arg.element[std::size_t(n)];
                phi += term.multiples[std::size_t(e)] * el[e];
            }
            phi *= kArcsecondsToRadians;
            if (arg.runNeedsSine && arg.runNeedsCosine) {
                // Adjacent, so that the compiler makes them one sincos (the same digits as each alone).
                sinPhi = std::sin(phi);
                cosPhi = std::cos(phi);
            } else if (arg.runNeedsSine) {
                sinPhi = std::sin(phi);
            } else {
                cosPhi = std::cos(phi);
            }
        }
        double v = term.amplitude * (term.sine ? sinPhi : cosPhi);
        for (int k = 0; k < term.powerOfT; ++k)
            v *= T;
        switch (term.target) {
        case LunarTarget::longitude:
            lon += v;
            break;
        case LunarTarget::latitude:
            lat += v;
            break;
        case LunarTarget::distance:
            dist += v;
            break;
        }
    }

    // Main series, 1e-4 units.
    double lonMain = 0, distMain = 0, latMain = 0;
    for (std::size_t r = 0; r < lunarLR.size(); ++r) {
        const auto& row = lunarLR[r];
        Angle a = argument(lrArguments[r]);
        lonMain += (10000.0 * row[4] + row[5]) * a.s;
        if (row[7] != 0) distMain += (10000.0 * row[6] + row[7]) * a.c;
    }
    for (std::size_t r = 0; r < lunarMB.size(); ++r) {
        const auto& row = lunarMB[r];
        Angle a = argument(mbArguments[r]);
        latMain += (10000.0 * row[4] + row[5]) * a.s;
    }

    double longitudeArcsec = el[lunarMeanLongitude] + lon + 1e-4 * lonMain;
    double latitudeArcsec = lat + 1e-4 * latMain;
    double distanceKm = kLunarMeanDistanceKm + dist + 1e-4 * distMain;

    LunarPosition out;
    out.distance = distanceKm / kLunarTheoryKilometresPerAU;
    double reduced = reduceArcseconds(longitudeArcsec);
    if (reduced >= kArcsecondsPerTurn) reduced = 0; // rounding of a tiny negative longitude
    out.longitude = reduced * kArcsecondsToRadians;
    out.latitude = latitudeArcsec * kArcsecondsToRadians;
    out.rectangular = eclipticToEquatorialRect(out.longitude, out.latitude, out.distance, ob);
    return out;
}

void precessVector(Vec3d& R, int direction, double jd) {
    if (jd == kJ2000) return;
    static constexpr double pAcof[] = {-8.66e-10,  -4.759e-8, 2.424e-7, 1.3095e-5, 1.7451e-4,
                                       -1.8055e-3, -0.235316, 0.076,    110.5407,  50287.7};
    static constexpr double nodecof[] = {6.6402e-16,  -2.69151e-15,   -1.547021e-12, 7.521313e-12,
                                         1.9e-10,     -3.54e-9,       -1.8103e-7,    1.26e-7,
                                         7.436169e-5, -0.04207794833, 3.052115282424};
    static constexpr double inclcof[] = {1.2147e-16,    7.3759e-17,     -8.26287e-14,  2.50341e-13,
                                         2.4650839e-11, -5.4000441e-11, 1.32115526e-9, -6.012e-7,
                                         -1.62442e-5,   0.00227850649};

    // Equator to ecliptic.
    static const Obliquity j2000 = meanObliquity(kJ2000);
    Obliquity ob = direction == 1 ? meanObliquity(jd) : j2000;
    double x0 = R[0];
    double x1 = ob.cosEpsilon * R[1] + ob.sinEpsilon * R[2];
    double x2 = -ob.sinEpsilon * R[1] + ob.cosEpsilon * R[2];

    double T = (jd - kJ2000) / kDaysPerCentury / 10.0;

    double pA = pAcof[0];
    for (int i = 1; i < 10; ++i)
        pA = pA * T + pAcof[i];
    pA *= kArcsecondsToRadians * T;

    double W = nodecof[0];
    for (int i = 1; i < 11; ++i)
        W = W * T + nodecof[i];

    auto rotate = [](double& a, double& b, double angle) {
        double c = std::cos(angle);
        double s = std::sin(angle);
        double t = c * a + s * b;
        b = -s * a + c * b;
        a = t;
    };

    rotate(x0, x1, direction == 1 ? W + pA : W);

    double incl = inclcof[0];
    for (int i = 1; i < 10; ++i)
        incl = incl * T + inclcof[i];
    incl *= T;
    rotate(x1, x2, direction == 1 ? -incl : incl);

    rotate(x0, x1, direction == 1 ? -W : -W - pA);

    // Ecliptic back to the equator.
    ob = direction == 1 ? j2000 : meanObliquity(jd);
    R[0] = x0;
    R[1] = ob.cosEpsilon * x1 - ob.sinEpsilon * x2;
    R[2] = ob.sinEpsilon * x1 + ob.cosEpsilon * x2;
}

} // namespace orvella
