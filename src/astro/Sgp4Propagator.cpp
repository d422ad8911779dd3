#include "astro/Sgp4Propagator.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace orvella {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTwoThirds = 2.0 / 3.0;
// Stands in for 1 + cos i when the inclination is within 1e-6 rad of 180 degrees.
constexpr double kNearRetrogradeDivisor = 1.5e-12;
// Earth rotation rate, rad/min (7.29211514668855e-5 rad/s).
constexpr double kEarthRotation = 4.37526908801129966e-3;

// Solar and lunar mean motions (rad/min) and orbital eccentricities.
constexpr double kSunMotion = 1.19459e-5;
constexpr double kSunEcc = 0.01675;
constexpr double kMoonMotion = 1.5835218e-4;
constexpr double kMoonEcc = 0.05490;

Sgp4GravityConstants constantsFor(int whichconst) {
    Sgp4GravityConstants c;
    sgp4GravityConstants(whichconst, c);
    return c;
}

// ---- Deep space: quantities shared by initialisation and the periodics ----

// Third-body geometry coefficients of one perturbing body (the Sun or the Moon).
struct BodyTerms {
    double s1, s2, s3, s4, s5, s6, s7;
    double z1, z2, z3, z11, z12, z13, z21, z22, z23, z31, z32, z33;
};

struct SatelliteAngles {
    double sinim, cosim, sinomm, cosomm, emsq, betasq, rtemsq, em, xnoi;
};

// Expansion coefficients for a body whose orbit has argument zcosg/zsing, inclination zcosi/zsini and node
// zcosh/zsinh relative to the satellite's node; cc is the body's mass-over-distance^3 factor.
BodyTerms bodyTerms(const SatelliteAngles& s, double zcosg, double zsing, double zcosi, double zsini,
                    double zcosh, double zsinh, double cc) {
    const double a1 = zcosg * zcosh + zsing * zcosi * zsinh;
    const double a3 = -zsing * zcosh + zcosg * zcosi * zsinh;
    const double a7 = -zcosg * zsinh + zsing * zcosi * zcosh;
    const double a8 = zsing * zsini;
    const double a9 = zsing * zsinh + zcosg * zcosi * zcosh;
    const double a10 = zcosg * zsini;
    const double a2 = s.cosim * a7 + s.sinim * a8;
    const double a4 = s.cosim * a9 + s.sinim * a10;
    const double a5 = -s.sinim * a7 + s.cosim * a8;
    const double a6 = -s.sinim * a9 + s.cosim * a10;

    const double x1 = a1 * s.cosomm + a2 * s.sinomm;
    const double x2 = a3 * s.cosomm + a4 * s.sinomm;
    const double x3 = -a1 * s.sinomm + a2 * s.cosomm;
    const double x4 = -a3 * s.sinomm + a4 * s.cosomm;
    const double x5 = a5 * s.sinomm;
    const double x6 = a6 * s.sinomm;
    const double x7 = a5 * s.cosomm;
    const double x8 = a6 * s.cosomm;

    BodyTerms b;
    const double emsq = s.emsq;
    b.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    b.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    b.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    b.z1 = 3.0 * (a1 * a1 + a2 * a2) + b.z31 * emsq;
    b.z2 = 6.0 * (a1 * a3 + a2 * a4) + b.z32 * emsq;
    b.z3 = 3.0 * (a3 * a3 + a4 * a4) + b.z33 * emsq;
    b.z11 = -6.0 * a1 * a5 + emsq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    b.z12 = -6.0 * (a1 * a6 + a3 * a5) + emsq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    b.z13 = -6.0 * a3 * a6 + emsq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    b.z21 = 6.0 * a2 * a5 + emsq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    b.z22 = 6.0 * (a4 * a5 + a2 * a6) + emsq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    b.z23 = 6.0 * a4 * a6 + emsq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    b.z1 = b.z1 + b.z1 + s.betasq * b.z31;
    b.z2 = b.z2 + b.z2 + s.betasq * b.z32;
    b.z3 = b.z3 + b.z3 + s.betasq * b.z33;
    b.s3 = cc * s.xnoi;
    b.s2 = -0.5 * b.s3 / s.rtemsq;
    b.s4 = b.s3 * s.rtemsq;
    b.s1 = -15.0 * s.em * b.s4;
    b.s5 = x1 * x3 + x2 * x4;
    b.s6 = x2 * x3 + x1 * x4;
    b.s7 = x2 * x4 - x1 * x3;
    return b;
}

struct DeepSpaceCommon {
    SatelliteAngles angles;
    BodyTerms sun;
    BodyTerms moon;
};

// Computes the lunar-solar coefficients at tc minutes from `epoch` (days from 1950 January 0) and stores
// the periodic coefficients (se2 ... xl4, zmol, zmos) in the record.
DeepSpaceCommon deepSpaceCommon(double epoch, double ep, double argpp, double tc, double inclp, double nodep,
                                double np, elsetrec& rec) {
    constexpr double c1ss = 2.9864797e-6;
    constexpr double c1l = 4.7968065e-7;
    constexpr double zsinis = 0.39785416;
    constexpr double zcosis = 0.91744867;
    constexpr double zcosgs = 0.1945905;
    constexpr double zsings = -0.98088458;

    DeepSpaceCommon c;
    SatelliteAngles& s = c.angles;
    const double snodm = std::sin(nodep);
    const double cnodm = std::cos(nodep);
    s.sinomm = std::sin(argpp);
    s.cosomm = std::cos(argpp);
    s.sinim = std::sin(inclp);
    s.cosim = std::cos(inclp);
    s.em = ep;
    s.emsq = ep * ep;
    s.betasq = 1.0 - s.emsq;
    s.rtemsq = std::sqrt(s.betasq);
    s.xnoi = 1.0 / np;

    rec.peo = 0.0;
    rec.pinco = 0.0;
    rec.plo = 0.0;
    rec.pgho = 0.0;
    rec.pho = 0.0;

    // The Moon's orbit at this date.
    const double day = epoch + 18261.5 + tc / 1440.0;
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, kTwoPi);
    const double stem = std::sin(xnodce);
    const double ctem = std::cos(xnodce);
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    double zx = 0.39785416 * stem / zsinil;
    const double zy = zcoshl * ctem + 0.91744867 * zsinhl * stem;
    zx = std::atan2(zx, zy);
    zx = gam + zx - xnodce;
    const double zcosgl = std::cos(zx);
    const double zsingl = std::sin(zx);

    c.sun = bodyTerms(s, zcosgs, zsings, zcosis, zsinis, cnodm, snodm, c1ss);
    c.moon = bodyTerms(s, zcosgl, zsingl, zcosil, zsinil, zcoshl * cnodm + zsinhl * snodm,
                       snodm * zcoshl - cnodm * zsinhl, c1l);

    rec.zmol = std::fmod(4.7199672 + 0.22997150 * day - gam, kTwoPi);
    rec.zmos = std::fmod(6.2565837 + 0.017201977 * day, kTwoPi);

    const BodyTerms& ss = c.sun;
    rec.se2 = 2.0 * ss.s1 * ss.s6;
    rec.se3 = 2.0 * ss.s1 * ss.s7;
    rec.si2 = 2.0 * ss.s2 * ss.z12;
    rec.si3 = 2.0 * ss.s2 * (ss.z13 - ss.z11);
    rec.sl2 = -2.0 * ss.s3 * ss.z2;
    rec.sl3 = -2.0 * ss.s3 * (ss.z3 - ss.z1);
    rec.sl4 = -2.0 * ss.s3 * (-21.0 - 9.0 * s.emsq) * kSunEcc;
    rec.sgh2 = 2.0 * ss.s4 * ss.z32;
    rec.sgh3 = 2.0 * ss.s4 * (ss.z33 - ss.z31);
    rec.sgh4 = -18.0 * ss.s4 * kSunEcc;
    rec.sh2 = -2.0 * ss.s2 * ss.z22;
    rec.sh3 = -2.0 * ss.s2 * (ss.z23 - ss.z21);

    const BodyTerms& m = c.moon;
    rec.ee2 = 2.0 * m.s1 * m.s6;
    rec.e3 = 2.0 * m.s1 * m.s7;
    rec.xi2 = 2.0 * m.s2 * m.z12;
    rec.xi3 = 2.0 * m.s2 * (m.z13 - m.z11);
    rec.xl2 = -2.0 * m.s3 * m.z2;
    rec.xl3 = -2.0 * m.s3 * (m.z3 - m.z1);
    rec.xl4 = -2.0 * m.s3 * (-21.0 - 9.0 * s.emsq) * kMoonEcc;
    rec.xgh2 = 2.0 * m.s4 * m.z32;
    rec.xgh3 = 2.0 * m.s4 * (m.z33 - m.z31);
    rec.xgh4 = -18.0 * m.s4 * kMoonEcc;
    rec.xh2 = -2.0 * m.s2 * m.z22;
    rec.xh3 = -2.0 * m.s2 * (m.z23 - m.z21);
    return c;
}

// ---- Deep space: secular rates and resonance set-up ----

// Stores the lunar-solar secular rates and, for 12-hour and 24-hour orbits, the geopotential resonance
// coefficients and the integrator's start values. `xpidot` is the rate of the longitude of perigee.
void deepSpaceInit(double xke, const DeepSpaceCommon& c, double xpidot, double eccsq, elsetrec& rec) {
    constexpr double q22 = 1.7891679e-6;
    constexpr double q31 = 2.1460748e-6;
    constexpr double q33 = 2.2123015e-7;
    constexpr double root22 = 1.7891679e-6;
    constexpr double root44 = 7.3636953e-9;
    constexpr double root54 = 2.1765803e-9;
    constexpr double root32 = 3.7393792e-7;
    constexpr double root52 = 1.1428639e-7;

    const SatelliteAngles& s = c.angles;
    const BodyTerms& sun = c.sun;
    const BodyTerms& moon = c.moon;
    const double nm = rec.no;
    const double sinim = s.sinim;
    const double cosim = s.cosim;
    const double inclm = rec.inclo;

    rec.irez = 0;
    if (nm > 0.0034906585 && nm < 0.0052359877) rec.irez = 1;
    if (nm >= 8.26e-3 && nm <= 9.24e-3 && s.em >= 0.5) rec.irez = 2;

    // Solar secular terms.
    const double ses = sun.s1 * kSunMotion * sun.s5;
    const double sis = sun.s2 * kSunMotion * (sun.z11 + sun.z13);
    const double sls = -kSunMotion * sun.s3 * (sun.z1 + sun.z3 - 14.0 - 6.0 * s.emsq);
    const double sghs = sun.s4 * kSunMotion * (sun.z31 + sun.z33 - 6.0);
    double shs = -kSunMotion * sun.s2 * (sun.z21 + sun.z23);
    // The node rate is undefined for equatorial orbits.
    const bool nearEquatorial = inclm < 5.2359877e-2 || inclm > kPi - 5.2359877e-2;
    if (nearEquatorial) shs = 0.0;
    if (sinim != 0.0) shs = shs / sinim;
    const double sgs = sghs - cosim * shs;

    // Lunar secular terms.
    rec.dedt = ses + moon.s1 * kMoonMotion * moon.s5;
    rec.didt = sis + moon.s2 * kMoonMotion * (moon.z11 + moon.z13);
    rec.dmdt = sls - kMoonMotion * moon.s3 * (moon.z1 + moon.z3 - 14.0 - 6.0 * s.emsq);
    const double sghl = moon.s4 * kMoonMotion * (moon.z31 + moon.z33 - 6.0);
    double shll = -kMoonMotion * moon.s2 * (moon.z21 + moon.z23);
    if (nearEquatorial) shll = 0.0;
    rec.domdt = sgs + sghl;
    rec.dnodt = shs;
    if (sinim != 0.0) {
        rec.domdt = rec.domdt - cosim / sinim * shll;
        rec.dnodt = rec.dnodt + shll / sinim;
    }

    if (rec.irez == 0) return;

    const double theta = std::fmod(rec.gsto, kTwoPi);
    const double aonv = std::pow(nm / xke, kTwoThirds);

    if (rec.irez == 2) {
        // Half-day resonance; the eccentricity functions use the epoch eccentricity.
        const double cosisq = cosim * cosim;
        const double em = rec.ecco;
        const double emsq = eccsq;
        const double eoc = em * emsq;
        const double g201 = -0.306 - (em - 0.64) * 0.440;
        double g211, g310, g322, g410, g422, g520, g521, g532, g533;
        if (em <= 0.65) {
            g211 = 3.616 - 13.2470 * em + 16.2900 * emsq;
            g310 = -19.302 + 117.3900 * em - 228.4190 * emsq + 156.5910 * eoc;
            g322 = -18.9068 + 109.7927 * em - 214.6334 * emsq + 146.5816 * eoc;
            g410 = -41.122 + 242.6940 * em - 471.0940 * emsq + 313.9530 * eoc;
            g422 = -146.407 + 841.8800 * em - 1629.014 * emsq + 1083.4350 * eoc;
            g520 = -532.114 + 3017.977 * em - 5740.032 * emsq + 3708.2760 * eoc;
        } else {
            g211 = -72.099 + 331.819 * em - 508.738 * emsq + 266.724 * eoc;
            g310 = -346.844 + 1582.851 * em - 2415.925 * emsq + 1246.113 * eoc;
            g322 = -342.585 + 1554.908 * em - 2366.899 * emsq + 1215.972 * eoc;
            g410 = -1052.797 + 4758.686 * em - 7193.992 * emsq + 3651.957 * eoc;
            g422 = -3581.690 + 16178.110 * em - 24462.770 * emsq + 12422.520 * eoc;
            if (em > 0.715)
                g520 = -5149.66 + 29936.92 * em - 54087.36 * emsq + 31324.56 * eoc;
            else
                g520 = 1464.74 - 4664.75 * em + 3763.64 * emsq;
        }
        if (em < 0.7) {
            g533 = -919.22770 + 4988.6100 * em - 9064.7700 * emsq + 5542.21 * eoc;
            g521 = -822.71072 + 4568.6173 * em - 8491.4146 * emsq + 5337.524 * eoc;
            g532 = -853.66600 + 4690.2500 * em - 8624.7700 * emsq + 5341.4 * eoc;
        } else {
            g533 = -37995.780 + 161616.52 * em - 229838.20 * emsq + 109377.94 * eoc;
            g521 = -51752.104 + 218913.95 * em - 309468.16 * emsq + 146349.42 * eoc;
            g532 = -40023.880 + 170470.89 * em - 242699.48 * emsq + 115605.82 * eoc;
        }

        const double sini2 = sinim * sinim;
        const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosisq);
        const double f221 = 1.5 * sini2;
        const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosisq);
        const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosisq);
        const double f441 = 35.0 * sini2 * f220;
        const double f442 = 39.3750 * sini2 * sini2;
        const double f522 =
            9.84375 * sinim *
            (sini2 * (1.0 - 2.0 * cosim - 5.0 * cosisq) + 0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosisq));
        const double f523 = sinim * (4.92187512 * sini2 * (-2.0 - 4.0 * cosim + 10.0 * cosisq) +
                                     6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosisq));
        const double f542 =
            29.53125 * sinim * (2.0 - 8.0 * cosim + cosisq * (-12.0 + 8.0 * cosim + 10.0 * cosisq));
        const double f543 =
            29.53125 * sinim * (-2.0 - 8.0 * cosim + cosisq * (12.0 + 8.0 * cosim - 10.0 * cosisq));

        const double xno2 = nm * nm;
        const double ainv2 = aonv * aonv;
        double temp1 = 3.0 * xno2 * ainv2;
        double temp = temp1 * root22;
        rec.d2201 = temp * f220 * g201;
        rec.d2211 = temp * f221 * g211;
        temp1 = temp1 * aonv;
        temp = temp1 * root32;
        rec.d3210 = temp * f321 * g310;
        rec.d3222 = temp * f322 * g322;
        temp1 = temp1 * aonv;
        temp = 2.0 * temp1 * root44;
        rec.d4410 = temp * f441 * g410;
        rec.d4422 = temp * f442 * g422;
        temp1 = temp1 * aonv;
        temp = temp1 * root52;
        rec.d5220 = temp * f522 * g520;
        rec.d5232 = temp * f523 * g532;
        temp = 2.0 * temp1 * root54;
        rec.d5421 = temp * f542 * g521;
        rec.d5433 = temp * f543 * g533;
        rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.nodeo - theta - theta, kTwoPi);
        rec.xfact = rec.mdot + rec.dmdt + 2.0 * (rec.nodedot + rec.dnodt - kEarthRotation) - rec.no;
    } else {
        // Synchronous (one-day) resonance.
        const double emsq = s.emsq;
        const double g200 = 1.0 + emsq * (-2.5 + 0.8125 * emsq);
        const double g310 = 1.0 + 2.0 * emsq;
        const double g300 = 1.0 + emsq * (-6.0 + 6.60937 * emsq);
        const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
        const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
        double f330 = 1.0 + cosim;
        f330 = 1.875 * f330 * f330 * f330;
        const double del1 = 3.0 * nm * nm * aonv * aonv;
        rec.del2 = 2.0 * del1 * f220 * g200 * q22;
        rec.del3 = 3.0 * del1 * f330 * g300 * q33 * aonv;
        rec.del1 = del1 * f311 * g310 * q31 * aonv;
        rec.xlamo = std::fmod(rec.mo + rec.nodeo + rec.argpo - theta, kTwoPi);
        rec.xfact = rec.mdot + xpidot - kEarthRotation + rec.dmdt + rec.domdt + rec.dnodt - rec.no;
    }

    rec.xli = rec.xlamo;
    rec.xni = rec.no;
    rec.atime = 0.0;
}

struct MeanElements {
    double em, argpm, inclm, mm, nodem, nm;
};

// Adds the lunar-solar secular rates to the mean elements at time t and, for resonant orbits, integrates
// the mean longitude and mean motion from epoch to t.
void deepSpaceSecular(elsetrec& rec, double t, MeanElements& e) {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396;
    constexpr double g32 = 0.95240898;
    constexpr double g44 = 1.8014998;
    constexpr double g52 = 1.0508330;
    constexpr double g54 = 4.4108898;
    constexpr double step = 720.0;               // minutes
    constexpr double halfStepSquared = 259200.0; // step^2 / 2

    const double theta = std::fmod(rec.gsto + t * kEarthRotation, kTwoPi);
    e.em += rec.dedt * t;
    e.inclm += rec.didt * t;
    e.argpm += rec.domdt * t;
    e.nodem += rec.dnodt * t;
    e.mm += rec.dmdt * t;

    if (rec.irez == 0) return;

    // Euler-Maclaurin integration in fixed steps, always from epoch.
    rec.atime = 0.0;
    rec.xni = rec.no;
    rec.xli = rec.xlamo;
    const double delt = t > 0.0 ? step : -step;

    double xndt = 0, xldot = 0, xnddt = 0, ft = 0;
    for (;;) {
        const double xli = rec.xli;
        if (rec.irez != 2) {
            xndt = rec.del1 * std::sin(xli - fasx2) + rec.del2 * std::sin(2.0 * (xli - fasx4)) +
                   rec.del3 * std::sin(3.0 * (xli - fasx6));
            xldot = rec.xni + rec.xfact;
            xnddt = rec.del1 * std::cos(xli - fasx2) + 2.0 * rec.del2 * std::cos(2.0 * (xli - fasx4)) +
                    3.0 * rec.del3 * std::cos(3.0 * (xli - fasx6));
            xnddt = xnddt * xldot;
        } else {
            const double xomi = rec.argpo + rec.argpdot * rec.atime;
            const double x2omi = xomi + xomi;
            const double x2li = xli + xli;
            xndt = rec.d2201 * std::sin(x2omi + xli - g22) + rec.d2211 * std::sin(xli - g22) +
                   rec.d3210 * std::sin(xomi + xli - g32) + rec.d3222 * std::sin(-xomi + xli - g32) +
                   rec.d4410 * std::sin(x2omi + x2li - g44) + rec.d4422 * std::sin(x2li - g44) +
                   rec.d5220 * std::sin(xomi + xli - g52) + rec.d5232 * std::sin(-xomi + xli - g52) +
                   rec.d5421 * std::sin(xomi + x2li - g54) + rec.d5433 * std::sin(-xomi + x2li - g54);
            xldot = rec.xni + rec.xfact;
            xnddt =
                rec.d2201 * std::cos(x2omi + xli - g22) + rec.d2211 * std::cos(xli - g22) +
                rec.d3210 * std::cos(xomi + xli - g32) + rec.d3222 * std::cos(-xomi + xli - g32) +
                rec.d5220 * std::cos(xomi + xli - g52) + rec.d5232 * std::cos(-xomi + xli - g52) +
                2.0 * (rec.d4410 * std::cos(x2omi + x2li - g44) + rec.d4422 * std::cos(x2li - g44) +
                       rec.d5421 * std::cos(xomi + x2li - g54) + rec.d5433 * std::cos(-xomi + x2li - g54));
            xnddt = xnddt * xldot;
        }
        if (std::fabs(t - rec.atime) < step) {
            ft = t - rec.atime;
            break;
        }
        rec.xli = rec.xli + xldot * delt + xndt * halfStepSquared;
        rec.xni = rec.xni + xndt * delt + xnddt * halfStepSquared;
        rec.atime = rec.atime + delt;
    }

    e.nm = rec.xni + xndt * ft + xnddt * ft * ft * 0.5;
    const double xl = rec.xli + xldot * ft + xndt * ft * ft * 0.5;
    if (rec.irez != 1)
        e.mm = xl - 2.0 * e.nodem + 2.0 * theta;
    else
        e.mm = xl - e.nodem - e.argpm + theta;
}

// Greenwich sidereal time (radians, [0, 2 pi)) at `epoch` days from 1950 January 0, by the 1970-based
// formula of the original code.
double siderealTimeAtEpoch(double epoch) {
    const double ts70 = epoch - 7305.0;
    const double ds70 = std::floor(ts70 + 1.0e-8);
    const double tfrac = ts70 - ds70;
    constexpr double c1 = 1.72027916940703639e-2;
    constexpr double thgr70 = 1.7321343856509374;
    constexpr double fk5r = 5.07551419432269442e-15;
    constexpr double c1p2p = c1 + kTwoPi;
    double gsto = std::fmod(thgr70 + c1 * ds70 + c1p2p * tfrac + ts70 * ts70 * fk5r, kTwoPi);
    if (gsto < 0.0) gsto += kTwoPi;
    return gsto;
}

} // namespace

bool sgp4GravityConstants(int option, Sgp4GravityConstants& c) {
    switch (option) {
    case kGravityWgs72Old:
        c.mu = 398600.79964;
        c.radiusearthkm = 6378.135;
        c.xke = 0.0743669161;
        c.j2 = 0.001082616;
        c.j3 = -0.00000253881;
        c.j4 = -0.00000165597;
        break;
    case kGravityWgs72:
        c.mu = 398600.8;
        c.radiusearthkm = 6378.135;
        c.xke = 60.0 / std::sqrt(c.radiusearthkm * c.radiusearthkm * c.radiusearthkm / c.mu);
        c.j2 = 0.001082616;
        c.j3 = -0.00000253881;
        c.j4 = -0.00000165597;
        break;
    case kGravityWgs84:
        c.mu = 398600.5;
        c.radiusearthkm = 6378.137;
        c.xke = 60.0 / std::sqrt(c.radiusearthkm * c.radiusearthkm * c.radiusearthkm / c.mu);
        c.j2 = 0.00108262998905;
        c.j3 = -0.00000253215306;
        c.j4 = -0.00000161098761;
        break;
    default:
        std::fprintf(stderr, "unknown gravity option (%d)\n", option);
        return false;
    }
    c.tumin = 1.0 / c.xke;
    c.j3oj2 = c.j3 / c.j2;
    return true;
}

void sgp4DeepSpacePeriodics(const elsetrec& rec, char init, double& ep, double& inclp, double& nodep,
                            double& argpp, double& mp) {
    // Solar terms at the record's time (at epoch during initialisation).
    double zm = init == 'y' ? rec.zmos : rec.zmos + kSunMotion * rec.t;
    double zf = zm + 2.0 * kSunEcc * std::sin(zm);
    double sinzf = std::sin(zf);
    double f2 = 0.5 * sinzf * sinzf - 0.25;
    double f3 = -0.5 * sinzf * std::cos(zf);
    const double ses = rec.se2 * f2 + rec.se3 * f3;
    const double sis = rec.si2 * f2 + rec.si3 * f3;
    const double sls = rec.sl2 * f2 + rec.sl3 * f3 + rec.sl4 * sinzf;
    const double sghs = rec.sgh2 * f2 + rec.sgh3 * f3 + rec.sgh4 * sinzf;
    const double shs = rec.sh2 * f2 + rec.sh3 * f3;

    // Lunar terms.
    zm = init == 'y' ? rec.zmol : rec.zmol + kMoonMotion * rec.t;
    zf = zm + 2.0 * kMoonEcc * std::sin(zm);
    sinzf = std::sin(zf);
    f2 = 0.5 * sinzf * sinzf - 0.25;
    f3 = -0.5 * sinzf * std::cos(zf);
    const double sel = rec.ee2 * f2 + rec.e3 * f3;
    const double sil = rec.xi2 * f2 + rec.xi3 * f3;
    const double sll = rec.xl2 * f2 + rec.xl3 * f3 + rec.xl4 * sinzf;
    const double sghl = rec.xgh2 * f2 + rec.xgh3 * f3 + rec.xgh4 * sinzf;
    const double shll = rec.xh2 * f2 + rec.xh3 * f3;

    // The periodics are zero at epoch by construction: nothing is applied while initialising.
    if (init != 'n') return;

    const double pe = ses + sel - rec.peo;
    const double pinc = sis + sil - rec.pinco;
    const double pl = sls + sll - rec.plo;
    double pgh = sghs + sghl - rec.pgho;
    double ph = shs + shll - rec.pho;

    inclp = inclp + pinc;
    ep = ep + pe;
    const double sinip = std::sin(inclp);
    const double cosip = std::cos(inclp);

    if (inclp >= 0.2) {
        // Apply the periodics directly.
        ph = ph / sinip;
        pgh = pgh - cosip * ph;
        argpp = argpp + pgh;
        nodep = nodep + ph;
        mp = mp + pl;
        return;
    }

    // Low inclination: Lyddane's form, through the components of the node vector.
    const double sinop = std::sin(nodep);
    const double cosop = std::cos(nodep);
    double alfdp = sinip * sinop;
    double betdp = sinip * cosop;
    const double dalf = ph * cosop + pinc * cosip * sinop;
    const double dbet = -ph * sinop + pinc * cosip * cosop;
    alfdp = alfdp + dalf;
    betdp = betdp + dbet;
    nodep = std::fmod(nodep, kTwoPi);
    if (nodep < 0.0) nodep += kTwoPi;
    double xls = mp + argpp + cosip * nodep;
    const double dls = pl + pgh - pinc * nodep * sinip;
    xls = xls + dls;
    const double xnoh = nodep;
    nodep = std::atan2(alfdp, betdp);
    if (nodep < 0.0) nodep += kTwoPi;
    if (std::fabs(xnoh - nodep) > kPi) {
        if (nodep < xnoh)
            nodep = nodep + kTwoPi;
        else
            nodep = nodep - kTwoPi;
    }
    mp = mp + pl;
    argpp = xls - mp - cosip * nodep;
}

int sgp4Init(int whichconst, std::int64_t satn, double epoch, double xbstar, double xecco, double xargpo,
             double xinclo, double xmo, double xno, double xnodeo, elsetrec& rec) {
    // Clear the model, keep what the reader stored (epoch, drag derivatives, sizes).
    elsetrec fresh;
    fresh.epochyr = rec.epochyr;
    fresh.epochtynumrev = rec.epochtynumrev;
    fresh.epochdays = rec.epochdays;
    fresh.jdsatepoch = rec.jdsatepoch;
    fresh.ndot = rec.ndot;
    fresh.nddot = rec.nddot;
    fresh.a = rec.a;
    fresh.alta = rec.alta;
    fresh.altp = rec.altp;
    fresh.rcse = rec.rcse;
    rec = fresh;

    const Sgp4GravityConstants g = constantsFor(whichconst);

    rec.error = 0;
    rec.satnum = satn;
    rec.bstar = xbstar;
    rec.ecco = xecco;
    rec.argpo = xargpo;
    rec.inclo = xinclo;
    rec.mo = xmo;
    rec.no = xno;
    rec.nodeo = xnodeo;

    // Atmosphere density parameters: s = 78 km, q0 = 120 km above the surface.
    const double ss = 78.0 / g.radiusearthkm + 1.0;
    const double qzms2tRoot = (120.0 - 78.0) / g.radiusearthkm;
    const double qzms2t = qzms2tRoot * qzms2tRoot * qzms2tRoot * qzms2tRoot;

    rec.init = 'y';
    rec.t = 0.0;

    // Epoch quantities; recover the Brouwer mean motion from the element set's Kozai value.
    const double eccsq = rec.ecco * rec.ecco;
    const double omeosq = 1.0 - eccsq;
    const double rteosq = std::sqrt(omeosq);
    const double cosio = std::cos(rec.inclo);
    const double cosio2 = cosio * cosio;
    const double ak = std::pow(g.xke / rec.no, kTwoThirds);
    const double d1 = 0.75 * g.j2 * (3.0 * cosio2 - 1.0) / (rteosq * omeosq);
    double del = d1 / (ak * ak);
    const double adel = ak * (1.0 - del * del - del * (1.0 / 3.0 + 134.0 * del * del / 81.0));
    del = d1 / (adel * adel);
    rec.no = rec.no / (1.0 + del);

    const double ao = std::pow(g.xke / rec.no, kTwoThirds);
    const double sinio = std::sin(rec.inclo);
    const double po = ao * omeosq;
    const double con42 = 1.0 - 5.0 * cosio2;
    rec.con41 = -con42 - cosio2 - cosio2;
    const double posq = po * po;
    const double rp = ao * (1.0 - rec.ecco);
    rec.method = 'n';
    rec.gsto = siderealTimeAtEpoch(epoch);

    if (rp < 1.0) rec.error = kSgp4ErrorSubOrbital;

    if (omeosq >= 0.0 || rec.no >= 0.0) {
        rec.isimp = rp < 220.0 / g.radiusearthkm + 1.0 ? 1 : 0;
        double sfour = ss;
        double qzms24 = qzms2t;
        const double perige = (rp - 1.0) * g.radiusearthkm;

        // Below 156 km perigee the density parameters are lowered.
        if (perige < 156.0) {
            sfour = perige < 98.0 ? 20.0 : perige - 78.0;
            const double root = (120.0 - sfour) / g.radiusearthkm;
            qzms24 = root * root * root * root;
            sfour = sfour / g.radiusearthkm + 1.0;
        }
        const double pinvsq = 1.0 / posq;

        const double tsi = 1.0 / (ao - sfour);
        rec.eta = ao * rec.ecco * tsi;
        const double etasq = rec.eta * rec.eta;
        const double eeta = rec.ecco * rec.eta;
        const double psisq = std::fabs(1.0 - etasq);
        const double coef = qzms24 * std::pow(tsi, 4.0);
        const double coef1 = coef / std::pow(psisq, 3.5);
        const double cc2 = coef1 * rec.no *
                           (ao * (1.0 + 1.5 * etasq + eeta * (4.0 + etasq)) +
                            0.375 * g.j2 * tsi / psisq * rec.con41 * (8.0 + 3.0 * etasq * (8.0 + etasq)));
        rec.cc1 = rec.bstar * cc2;
        double cc3 = 0.0;
        if (rec.ecco > 1.0e-4) cc3 = -2.0 * coef * tsi * g.j3oj2 * rec.no * sinio / rec.ecco;
        rec.x1mth2 = 1.0 - cosio2;
        rec.cc4 =
            2.0 * rec.no * coef1 * ao * omeosq *
            (rec.eta * (2.0 + 0.5 * etasq) + rec.ecco * (0.5 + 2.0 * etasq) -
             g.j2 * tsi / (ao * psisq) *
                 (-3.0 * rec.con41 * (1.0 - 2.0 * eeta + etasq * (1.5 - 0.5 * eeta)) +
                  0.75 * rec.x1mth2 * (2.0 * etasq - eeta * (1.0 + etasq)) * std::cos(2.0 * rec.argpo)));
        rec.cc5 = 2.0 * coef1 * ao * omeosq * (1.0 + 2.75 * (etasq + eeta) + eeta * etasq);

        // Secular rates from J2 and J4.
        const double cosio4 = cosio2 * cosio2;
        const double temp1 = 1.5 * g.j2 * pinvsq * rec.no;
        const double temp2 = 0.5 * temp1 * g.j2 * pinvsq;
        const double temp3 = -0.46875 * g.j4 * pinvsq * pinvsq * rec.no;
        rec.mdot = rec.no + 0.5 * temp1 * rteosq * rec.con41 +
                   0.0625 * temp2 * rteosq * (13.0 - 78.0 * cosio2 + 137.0 * cosio4);
        rec.argpdot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosio2 + 395.0 * cosio4) +
                      temp3 * (3.0 - 36.0 * cosio2 + 49.0 * cosio4);
        const double xhdot1 = -temp1 * cosio;
        rec.nodedot =
            xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosio2) + 2.0 * temp3 * (3.0 - 7.0 * cosio2)) * cosio;
        const double xpidot = rec.argpdot + rec.nodedot;
        rec.omgcof = rec.bstar * cc3 * std::cos(rec.argpo);
        rec.xmcof = 0.0;
        if (rec.ecco > 1.0e-4) rec.xmcof = -kTwoThirds * coef * rec.bstar / eeta;
        rec.nodecf = 3.5 * omeosq * xhdot1 * rec.cc1;
        rec.t2cof = 1.5 * rec.cc1;
        const double onePlusCos =
            std::fabs(cosio + 1.0) > kNearRetrogradeDivisor ? 1.0 + cosio : kNearRetrogradeDivisor;
        rec.xlcof = -0.25 * g.j3oj2 * sinio * (3.0 + 5.0 * cosio) / onePlusCos;
        rec.aycof = -0.5 * g.j3oj2 * sinio;
        const double delmoRoot = 1.0 + rec.eta * std::cos(rec.mo);
        rec.delmo = delmoRoot * delmoRoot * delmoRoot;
        rec.sinmao = std::sin(rec.mo);
        rec.x7thm1 = 7.0 * cosio2 - 1.0;

        // Periods of 225 minutes and more: the deep-space model.
        if (kTwoPi / rec.no >= 225.0) {
            rec.method = 'd';
            rec.isimp = 1;
            const DeepSpaceCommon common =
                deepSpaceCommon(epoch, rec.ecco, rec.argpo, 0.0, rec.inclo, rec.nodeo, rec.no, rec);
            sgp4DeepSpacePeriodics(rec, rec.init, rec.ecco, rec.inclo, rec.nodeo, rec.argpo, rec.mo);
            deepSpaceInit(g.xke, common, xpidot, eccsq, rec);
        }

        // Higher-order drag terms, unless the perigee is low or the orbit deep space.
        if (rec.isimp != 1) {
            const double cc1sq = rec.cc1 * rec.cc1;
            rec.d2 = 4.0 * ao * tsi * cc1sq;
            const double temp = rec.d2 * tsi * rec.cc1 / 3.0;
            rec.d3 = (17.0 * ao + sfour) * temp;
            rec.d4 = 0.5 * temp * ao * tsi * (221.0 * ao + 31.0 * sfour) * rec.cc1;
            rec.t3cof = rec.d2 + 2.0 * cc1sq;
            rec.t4cof = 0.25 * (3.0 * rec.d3 + rec.cc1 * (12.0 * rec.d2 + 10.0 * cc1sq));
            rec.t5cof = 0.2 * (3.0 * rec.d4 + 12.0 * rec.cc1 * rec.d3 + 6.0 * rec.d2 * rec.d2 +
                               15.0 * cc1sq * (2.0 * rec.d2 + cc1sq));
        }
    }

    if (rec.error == 0) {
        Vec3d r, v;
        sgp4Propagate(whichconst, rec, 0.0, r, v);
    }
    rec.init = 'n';
    return rec.error;
}

int sgp4Propagate(int whichconst, elsetrec& rec, double tsince, Vec3d& r, Vec3d& v) {
    const Sgp4GravityConstants g = constantsFor(whichconst);
    const double vkmpersec = g.radiusearthkm * g.xke / 60.0;

    rec.t = tsince;
    rec.error = 0;
    const double t = tsince;

    // Secular gravity and atmospheric drag.
    const double xmdf = rec.mo + rec.mdot * t;
    const double argpdf = rec.argpo + rec.argpdot * t;
    const double nodedf = rec.nodeo + rec.nodedot * t;
    MeanElements e;
    e.argpm = argpdf;
    e.mm = xmdf;
    const double t2 = t * t;
    e.nodem = nodedf + rec.nodecf * t2;
    double tempa = 1.0 - rec.cc1 * t;
    double tempe = rec.bstar * rec.cc4 * t;
    double templ = rec.t2cof * t2;

    if (rec.isimp != 1) {
        const double delomg = rec.omgcof * t;
        const double delmRoot = 1.0 + rec.eta * std::cos(xmdf);
        const double delm = rec.xmcof * (delmRoot * delmRoot * delmRoot - rec.delmo);
        const double temp = delomg + delm;
        e.mm = xmdf + temp;
        e.argpm = argpdf - temp;
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa = tempa - rec.d2 * t2 - rec.d3 * t3 - rec.d4 * t4;
        tempe = tempe + rec.bstar * rec.cc5 * (std::sin(e.mm) - rec.sinmao);
        templ = templ + rec.t3cof * t3 + t4 * (rec.t4cof + t * rec.t5cof);
    }

    e.nm = rec.no;
    e.em = rec.ecco;
    e.inclm = rec.inclo;
    if (rec.method == 'd') deepSpaceSecular(rec, t, e);

    if (e.nm <= 0.0) rec.error = kSgp4ErrorMeanMotion;

    const double am = std::pow(g.xke / e.nm, kTwoThirds) * tempa * tempa;
    const double nm = g.xke / std::pow(am, 1.5);
    double em = e.em - tempe;

    if (em >= 1.0 || em < -0.001 || am < 0.95) rec.error = kSgp4ErrorEccentricity;
    if (em < 1.0e-6) em = 1.0e-6;
    double mm = e.mm + rec.no * templ;
    double xlm = mm + e.argpm + e.nodem;

    const double nodem = std::fmod(e.nodem, kTwoPi);
    const double argpm = std::fmod(e.argpm, kTwoPi);
    xlm = std::fmod(xlm, kTwoPi);
    mm = std::fmod(xlm - argpm - nodem, kTwoPi);

    // Lunar-solar periodics.
    double ep = em;
    double xincp = e.inclm;
    double argpp = argpm;
    double nodep = nodem;
    double mp = mm;
    double sinip = std::sin(e.inclm);
    double cosip = std::cos(e.inclm);
    if (rec.method == 'd') {
        sgp4DeepSpacePeriodics(rec, 'n', ep, xincp, nodep, argpp, mp);
        if (xincp < 0.0) {
            xincp = -xincp;
            nodep = nodep + kPi;
            argpp = argpp - kPi;
        }
        if (ep < 0.0 || ep > 1.0) rec.error = kSgp4ErrorPerturbedEcc;

        // Long-period coefficients follow the perturbed inclination.
        sinip = std::sin(xincp);
        cosip = std::cos(xincp);
        rec.aycof = -0.5 * g.j3oj2 * sinip;
        const double onePlusCos =
            std::fabs(cosip + 1.0) > kNearRetrogradeDivisor ? 1.0 + cosip : kNearRetrogradeDivisor;
        rec.xlcof = -0.25 * g.j3oj2 * sinip * (3.0 + 5.0 * cosip) / onePlusCos;
    }

    // Long-period periodics.
    const double axnl = ep * std::cos(argpp);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(argpp) + temp * rec.aycof;
    const double xl = mp + argpp + nodep + temp * rec.xlcof * axnl;

    // Kepler's equation in the equinoctial form, at most ten Newton steps of at most 0.95 rad.
    const double u = std::fmod(xl - nodep, kTwoPi);
    double eo1 = u;
    double sineo1 = 0.0, coseo1 = 0.0;
    double tem5 = 9999.9;
    for (int ktr = 1; std::fabs(tem5) >= 1.0e-12 && ktr <= 10; ++ktr) {
        sineo1 = std::sin(eo1);
        coseo1 = std::cos(eo1);
        tem5 = 1.0 - coseo1 * axnl - sineo1 * aynl;
        tem5 = (u - aynl * coseo1 + axnl * sineo1 - eo1) / tem5;
        if (std::fabs(tem5) >= 0.95) tem5 = tem5 > 0.0 ? 0.95 : -0.95;
        eo1 = eo1 + tem5;
    }

    // Short-period preliminaries.
    const double ecose = axnl * coseo1 + aynl * sineo1;
    const double esine = axnl * sineo1 - aynl * coseo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    if (pl < 0.0) {
        rec.error = kSgp4ErrorSemiLatusRectum;
        return rec.error;
    }

    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sineo1 - aynl - axnl * temp);
    const double cosu = am / rl * (coseo1 - axnl + aynl * temp);
    double su = std::atan2(sinu, cosu);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * g.j2 * temp;
    const double temp2 = temp1 * temp;

    // Short-period periodics.
    if (rec.method == 'd') {
        const double cosisq = cosip * cosip;
        rec.con41 = 3.0 * cosisq - 1.0;
        rec.x1mth2 = 1.0 - cosisq;
        rec.x7thm1 = 7.0 * cosisq - 1.0;
    }
    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * rec.con41) + 0.5 * temp1 * rec.x1mth2 * cos2u;
    su = su - 0.25 * temp2 * rec.x7thm1 * sin2u;
    const double xnode = nodep + 1.5 * temp2 * cosip * sin2u;
    const double xinc = xincp + 1.5 * temp2 * cosip * sinip * cos2u;
    const double mvt = rdotl - nm * temp1 * rec.x1mth2 * sin2u / g.xke;
    const double rvdot = rvdotl + nm * temp1 * (rec.x1mth2 * cos2u + 1.5 * rec.con41) / g.xke;

    // Orientation: u toward the satellite, w along its motion.
    const double sinsu = std::sin(su);
    const double cossu = std::cos(su);
    const double snod = std::sin(xnode);
    const double cnod = std::cos(xnode);
    const double sini = std::sin(xinc);
    const double cosi = std::cos(xinc);
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    const Vec3d uvec(xmx * sinsu + cnod * cossu, xmy * sinsu + snod * cossu, sini * sinsu);
    const Vec3d wvec(xmx * cossu - cnod * sinsu, xmy * cossu - snod * sinsu, sini * cossu);

    r = uvec * (mrt * g.radiusearthkm);
    v = (uvec * mvt + wvec * rvdot) * vkmpersec;

    if (mrt < 1.0) rec.error = kSgp4ErrorDecayed;
    return rec.error;
}

} // namespace orvella
