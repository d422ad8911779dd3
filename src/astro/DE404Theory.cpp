#include "astro/DE404Theory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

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

EclipticPolar planetSeriesEvaluate(const de404::PlanetSeriesTable& table, double jd) {
    constexpr int kMax = kMaxPlanetHarmonic;
    // The multiples of the nine mean longitudes at one date, shared by the series of every planet asked
    // for that date on this thread. Each table is filled in order by the same recurrence, so a longer
    // table begins with exactly the values of a shorter one.
    struct Multiples {
        double T = std::numeric_limits<double>::quiet_NaN();
        int filled[9] = {};
        double sine[9][kMax];
        double cosine[9][kMax];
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
        double* sine = multiples.sine[i];
        double* cosine = multiples.cosine[i];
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
        multiples.filled[i] = h;
    }
    const auto& sine = multiples.sine;
    const auto& cosine = multiples.cosine;

    const std::int8_t* p = table.argumentTable.data();
    const double* pl = table.longitudeTable.data();
    const double* pb = table.latitudeTable.data();
    const double* pr = table.radiusTable.data();
    double sl = 0, sb = 0, sr = 0;

    for (;;) {
        int np = *p++;
        if (np < 0) break;
        if (np == 0) {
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
        Angle a;
        for (int ip = 0; ip < np; ++ip) {
            int j = *p++;
            int m = *p++ - 1;
            if (j == 0) continue;
            int k = std::abs(j) - 1;
            double su = sine[m][k];
            if (j < 0) su = -su;
            a.add(su, cosine[m][k]);
        }
        int nt = *p++;
        // Amplitudes: (cos, sin) pairs as polynomials in T.
        auto amplitude = [&](const double*& q) {
            double cu = *q++;
            double su = *q++;
            for (int ip = 0; ip < nt; ++ip) {
                cu = cu * T + *q++;
                su = su * T + *q++;
            }
            return cu * a.c + su * a.s;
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

LunarPosition lunarPosition(double jd) {
    using namespace de404;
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

    // Multiple angles of D (6), l', l and F (4 each); a multiple beyond those reads zero.
    double sine[4][8] = {};
    double cosine[4][8] = {};
    static constexpr int limits[4] = {6, 4, 4, 4};
    for (int i = 0; i < 4; ++i)
        multipleAngleSinCos(sine[i], cosine[i], limits[i], el[i] * kArcsecondsToRadians);

    auto argument = [&](const std::int16_t* row) {
        Angle a;
        for (int m = 0; m < 4; ++m) {
            int j = row[m];
            if (j == 0) continue;
            int k = std::abs(j) - 1;
            double su = sine[m][k];
            if (j < 0) su = -su;
            a.add(su, cosine[m][k]);
        }
        return a;
    };

    double lon = 0, lat = 0, dist = 0;

    // Second- and first-order series in T, 1e-5 units.
    double lonT2 = 0, distT2 = 0, latT2 = 0;
    for (const auto& row : lunarLRT2) {
        Angle a = argument(row.data());
        lonT2 += row[4] * a.s;
        distT2 += row[5] * a.c;
    }
    for (const auto& row : lunarBT2) {
        Angle a = argument(row.data());
        latT2 += row[4] * a.s;
    }
    double lonT1 = 0, distT1 = 0, latT1 = 0;
    for (const auto& row : lunarLRT) {
        Angle a = argument(row.data());
        lonT1 += (10000.0 * row[4] + row[5]) * a.s;
        if (row[7] != 0) distT1 += (10000.0 * row[6] + row[7]) * a.c;
    }
    for (const auto& row : lunarBT) {
        Angle a = argument(row.data());
        latT1 += row[4] * a.s;
    }
    lon += 1e-5 * (T * lonT1 + T2 * lonT2);
    lat += 1e-5 * (T * latT1 + T2 * latT2);
    dist += 1e-5 * (T * distT1 + T2 * distT2);

    // Explicit planetary perturbations and secular terms.
    for (const LunarExplicitTerm& term : lunarExplicitTerms) {
        double phi = term.phase;
        for (int e = 0; e < 10; ++e)
            if (term.multiples[e] != 0) phi += term.multiples[e] * el[e];
        phi *= kArcsecondsToRadians;
        double v = term.amplitude * (term.sine ? std::sin(phi) : std::cos(phi));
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
    for (const auto& row : lunarLR) {
        Angle a = argument(row.data());
        lonMain += (10000.0 * row[4] + row[5]) * a.s;
        if (row[7] != 0) distMain += (10000.0 * row[6] + row[7]) * a.c;
    }
    for (const auto& row : lunarMB) {
        Angle a = argument(row.data());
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
