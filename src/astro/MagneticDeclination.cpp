#include "astro/MagneticDeclination.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/FileUtil.h"
#include "foundation/NumberFormat.h"

namespace orvella {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kLightYearsPerKm = 1.0570008340246156e-13;
// WGS-84 and the geomagnetic reference radius.
constexpr double kSemiMajor = 6378.137;
constexpr double kSemiMinor = 6356.7523142;
constexpr double kReferenceRadius = 6371.2;

// The largest degree of the published models of this family (the high-resolution WMM goes to 133; the
// standard model to 12). A file claiming more is damaged: its arrays would run to gigabytes and the
// term index past the range of int.
constexpr int kMaxDegree = 133;

int index(int n, int m) {
    return m + n * (n + 1) / 2;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 80) line.resize(80);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<GeomagneticModel> parsePlain(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::nullopt;
    GeomagneticModel model;
    {
        std::istringstream head(lines[0]);
        std::string epoch;
        head >> epoch >> model.name;
        auto e = parseDoubleC(epoch);
        if (!e) return std::nullopt;
        model.epoch = *e;
    }
    // First pass: the largest degree before the terminating line.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].compare(0, 4, "9999") == 0) break; // the terminating line is no degree
        const char* text = lines[i].c_str();
        char* end = nullptr;
        long n = std::strtol(text, &end, 10);
        if (end == text || n >= 99999) break;
        if (n >= 1 && n > model.nMax) {
            if (n > kMaxDegree) return std::nullopt;
            model.nMax = int(n);
        }
    }
    if (model.nMax < 1) return std::nullopt;
    std::size_t terms = std::size_t(index(model.nMax, model.nMax) + 1);
    model.g.assign(terms, 0);
    model.h.assign(terms, 0);
    model.gDot.assign(terms, 0);
    model.hDot.assign(terms, 0);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].compare(0, 4, "9999") == 0) break;
        std::istringstream in(lines[i]);
        in.imbue(std::locale::classic());
        int n, m;
        double g, h, gd, hd;
        if (!(in >> n >> m >> g >> h >> gd >> hd)) continue;
        if (n < m || n < 1 || n > model.nMax || m < 0) continue;
        int k = index(n, m);
        model.g[k] = g;
        model.h[k] = h;
        model.gDot[k] = gd;
        model.hDot[k] = hd;
    }
    return model;
}

// The "%"-header form: "% ModelName: X", "% Epoch: 2025.0", ...; coefficient lines "M,n,m,g,h,gd,hd".
std::optional<GeomagneticModel> parseHeaderForm(const std::vector<std::string>& lines) {
    GeomagneticModel model;
    struct Term {
        int n, m;
        double g, h, gd, hd;
    };
    std::vector<Term> terms;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '%') {
            if (auto p = line.find("ModelName: "); p != std::string::npos) {
                std::istringstream(line.substr(p + 11)) >> model.name;
            } else if (auto p = line.find("Epoch: "); p != std::string::npos) {
                std::istringstream in(line.substr(p + 7));
                in.imbue(std::locale::classic());
                in >> model.epoch;
            }
            continue;
        }
        char c;
        Term t;
        if (std::sscanf(line.c_str(), "%c,%d,%d,%lf,%lf,%lf,%lf", &c, &t.n, &t.m, &t.g, &t.h, &t.gd, &t.hd) ==
                7 &&
            t.n >= 1 && t.m >= 0 && t.m <= t.n && t.n < 99999) {
            if (t.n > kMaxDegree) return std::nullopt;
            terms.push_back(t);
            if (t.n > model.nMax) model.nMax = t.n;
        }
    }
    if (model.nMax < 1) return std::nullopt;
    std::size_t size = std::size_t(index(model.nMax, model.nMax) + 1);
    model.g.assign(size, 0);
    model.h.assign(size, 0);
    model.gDot.assign(size, 0);
    model.hDot.assign(size, 0);
    for (const Term& t : terms) {
        int k = index(t.n, t.m);
        model.g[k] = t.g;
        model.h[k] = t.h;
        model.gDot[k] = t.gd;
        model.hDot[k] = t.hd;
    }
    return model;
}

} // namespace

std::optional<GeomagneticModel> GeomagneticModel::parse(std::string_view text) {
    auto lines = splitLines(text);
    if (!text.empty() && text[0] == '%') return parseHeaderForm(lines);
    return parsePlain(lines);
}

double MagneticDeclination::decimalYear(double julianDate) {
    return (julianDate - 2457023.5) / 365.256363004 + 2015.0;
}

GeomagneticField MagneticDeclination::field(const GeomagneticModel& model, double latitudeDeg,
                                            double longitudeDeg, double altitudeKm, double decimalYear) {
    const int nMax = model.nMax;
    const double dt = decimalYear - model.epoch;

    // Geodetic to geocentric spherical coordinates on the WGS-84 ellipsoid.
    const double phi = latitudeDeg * kDegree;
    const double lambda = longitudeDeg * kDegree;
    const double e2 = 1.0 - (kSemiMinor * kSemiMinor) / (kSemiMajor * kSemiMajor);
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    const double rc = kSemiMajor / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double p = (rc + altitudeKm) * cosPhi;
    const double zc = (rc * (1.0 - e2) + altitudeKm) * sinPhi;
    const double r = std::sqrt(p * p + zc * zc);
    const double phiC = std::asin(zc / r);

    // Schmidt semi-normalised associated Legendre functions of sin(phiC) and their derivatives with
    // respect to phiC.
    const double mu = std::sin(phiC);
    const double s = std::cos(phiC);
    const std::size_t size = std::size_t(index(nMax, nMax) + 1);
    std::vector<double> P(size, 0.0), dP(size, 0.0);
    P[0] = 1.0;
    dP[0] = 0.0;
    for (int n = 1; n <= nMax; ++n) {
        for (int m = 0; m <= n; ++m) {
            int k = index(n, m);
            if (m == n) {
                if (n == 1) {
                    P[k] = s;
                    dP[k] = -mu;
                } else {
                    double f = std::sqrt((2.0 * n - 1.0) / (2.0 * n));
                    int k1 = index(n - 1, n - 1);
                    P[k] = f * s * P[k1];
                    dP[k] = f * (s * dP[k1] - mu * P[k1]);
                }
            } else {
                int k1 = index(n - 1, m);
                double a = (2.0 * n - 1.0);
                double b = n >= 2 && m <= n - 2 ? std::sqrt(double((n - 1) * (n - 1) - m * m)) : 0.0;
                double c = std::sqrt(double(n * n - m * m));
                double p2 = b != 0.0 ? P[index(n - 2, m)] : 0.0;
                double dp2 = b != 0.0 ? dP[index(n - 2, m)] : 0.0;
                P[k] = (a * mu * P[k1] - b * p2) / c;
                dP[k] = (a * (s * P[k1] + mu * dP[k1]) - b * dp2) / c;
            }
        }
    }

    // Field components in the geocentric frame.
    double xs = 0, ys = 0, zs = 0;
    const double ratio = kReferenceRadius / r;
    double rn = ratio * ratio; // (a/r)^(n+2) built up as n grows
    for (int n = 1; n <= nMax; ++n) {
        rn *= ratio;
        for (int m = 0; m <= n; ++m) {
            int k = index(n, m);
            double g = model.g[k] + dt * model.gDot[k];
            double h = model.h[k] + dt * model.hDot[k];
            double cm = std::cos(m * lambda), sm = std::sin(m * lambda);
            xs -= rn * (g * cm + h * sm) * dP[k];
            ys += rn * m * (g * sm - h * cm) * P[k];
            zs -= rn * (n + 1) * (g * cm + h * sm) * P[k];
        }
    }
    // Near the poles cos(phiC) vanishes; keep the east component finite there.
    const double cosC = std::max(std::abs(s), 1e-12);
    ys /= cosC;

    // Rotate to the geodetic frame.
    const double psi = phiC - phi;
    GeomagneticField f;
    f.x = xs * std::cos(psi) - zs * std::sin(psi);
    f.y = ys;
    f.z = xs * std::sin(psi) + zs * std::cos(psi);
    return f;
}

const GeomagneticModel& MagneticDeclination::model() {
    static const GeomagneticModel m = [] {
        auto path = bundleResource("WMM", "COF");
        auto text = path ? readFile(*path) : std::nullopt;
        if (!text) {
            std::puts("WMM.COF not found.");
            fatal("WMM.COF not found.");
        }
        auto parsed = GeomagneticModel::parse(*text);
        return parsed ? *parsed : GeomagneticModel{};
    }();
    return m;
}

double MagneticDeclination::magneticDeclinationAt(double longitude, double latitude, double altitude,
                                                  double julianDate) {
    const GeomagneticModel& m = model();
    if (m.nMax < 1) return 0.0;
    GeomagneticField f = field(m, latitude / kDegree, longitude / kDegree, altitude / kLightYearsPerKm,
                               decimalYear(julianDate));
    return std::atan2(f.y, f.x) / kDegree * kDegree;
}

} // namespace orvella
