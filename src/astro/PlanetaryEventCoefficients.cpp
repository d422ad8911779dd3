#include "astro/PlanetaryEventCoefficients.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/FileUtil.h"
#include "foundation/JsonFields.h"
#include "foundation/Time.h"

namespace orvella {

using json = nlohmann::json;
using Coefficients = PlanetaryEventCoefficients::Coefficients;
using Periodic = Coefficients::Periodic;

double evaluatePolynomial(const std::vector<double>& c, double T) {
    double sum = 0;
    for (std::size_t i = 0; i < c.size(); ++i)
        sum += c[i] * std::pow(T, double(i));
    return sum;
}

double Periodic::periodicCorrection(double value, double T, double M) const {
    double v = value + evaluatePolynomial(secular, T);
    for (std::size_t k = 1; k <= sinkM.size(); ++k)
        v += std::sin(double(k) * M) * evaluatePolynomial(sinkM[k - 1], T);
    for (std::size_t k = 1; k <= coskM.size(); ++k)
        v += std::cos(double(k) * M) * evaluatePolynomial(coskM[k - 1], T);
    if (abc) {
        // Amplitudes without an angle of their own are ignored.
        if (sinabc)
            for (std::size_t i = 0; i < sinabc->size() && i < abc->size(); ++i)
                v += evaluatePolynomial((*sinabc)[i], T) * std::sin(evaluatePolynomial((*abc)[i], T));
        if (cosabc)
            for (std::size_t i = 0; i < cosabc->size() && i < abc->size(); ++i)
                v += evaluatePolynomial((*cosabc)[i], T) * std::cos(evaluatePolynomial((*abc)[i], T));
    }
    return v;
}

std::vector<double> Coefficients::eventTimes(double start, double length) const {
    constexpr int kMaxEvents = 10;
    if (!std::isfinite(start))
        throw std::invalid_argument("Planetary event search: the start date is not a finite Julian date");
    if (!std::isfinite(length))
        throw std::invalid_argument(
            "Planetary event search: the window length is not a finite number of days");
    if (!std::isfinite(A) || !std::isfinite(B) || B == 0)
        throw std::invalid_argument(
            "Planetary event search: the coefficient row needs a finite A and a finite, non-zero period B");
    double year = (start - 2451544.5) / 365.2425 + 2000;
    double k0 = std::floor((365.2425 * year + 1721060 - A) / B);
    std::vector<double> out;
    // The corrections can move an event by days either way, so the mean event at or just before the
    // start is tried too: its corrected instant may still fall inside the window. The count bounds the
    // walk even where k + 1 rounds back to k.
    for (int step = 0; step <= kMaxEvents && out.size() < std::size_t(kMaxEvents); ++step) {
        double k = k0 + step;
        double jde0 = A + B * k;
        double M = (M0 + M1 * k) * 0.017453292519943295;
        double T = (jde0 - 2451545) / 36525;
        double t = ttToUT(periodic.periodicCorrection(jde0, T, M));
        if (t > start + length) break;
        if (t > start) out.push_back(t);
    }
    return out;
}

// ---- JSON ----

namespace {

constexpr const char* kRecord = "Planetary event coefficients";

const json& required(const json& j, const char* key) {
    return jsonfields::required(j, kRecord, key);
}
double number(const json& j, const char* key) {
    return jsonfields::requiredDouble(j, kRecord, key);
}
std::vector<double> numbers(const json& v, const char* key) {
    return jsonfields::doubleList(v, kRecord, key);
}
std::vector<std::vector<double>> lists(const json& v, const char* key) {
    return jsonfields::doubleLists(v, kRecord, key);
}
std::optional<std::vector<std::vector<double>>> optionalLists(const json& j, const char* key) {
    return jsonfields::optionalDoubleLists(j, kRecord, key);
}

Coefficients coefficients(const json& j) {
    Coefficients c;
    c.A = number(j, "A");
    c.B = number(j, "B");
    c.M0 = number(j, "M0");
    c.M1 = number(j, "M1");
    const json& p = required(j, "periodic");
    c.periodic.secular = numbers(required(p, "secular"), "secular");
    c.periodic.sinkM = lists(required(p, "sinkM"), "sinkM");
    c.periodic.coskM = lists(required(p, "coskM"), "coskM");
    c.periodic.abc = optionalLists(p, "abc");
    c.periodic.sinabc = optionalLists(p, "sinabc");
    c.periodic.cosabc = optionalLists(p, "cosabc");
    return c;
}

std::optional<Coefficients> optionalSet(const json& j, const char* key) {
    if (!j.contains(key) || j[key].is_null()) return std::nullopt;
    return coefficients(j[key]);
}

PlanetaryEventCoefficients::InnerPlanet inner(const json& j) {
    if (!j.is_object()) throw DecodingError("Expected a planet");
    return {optionalSet(j, "inferiorConjunction"), optionalSet(j, "superiorConjunction"),
            optionalSet(j, "greatestEasternElongation"), optionalSet(j, "greatestWesternElongation")};
}

PlanetaryEventCoefficients::OuterPlanet outer(const json& j) {
    if (!j.is_object()) throw DecodingError("Expected a planet");
    return {optionalSet(j, "opposition"), optionalSet(j, "conjunction")};
}

json toJson(const Coefficients& c) {
    json p = {{"secular", c.periodic.secular}, {"sinkM", c.periodic.sinkM}, {"coskM", c.periodic.coskM}};
    if (c.periodic.abc) p["abc"] = *c.periodic.abc;
    if (c.periodic.sinabc) p["sinabc"] = *c.periodic.sinabc;
    if (c.periodic.cosabc) p["cosabc"] = *c.periodic.cosabc;
    return {{"A", c.A}, {"B", c.B}, {"M0", c.M0}, {"M1", c.M1}, {"periodic", p}};
}

void put(json& j, const char* key, const std::optional<Coefficients>& c) {
    if (c) j[key] = toJson(*c);
}

} // namespace

PlanetaryEventCoefficients PlanetaryEventCoefficients::fromJson(const json& j) {
    PlanetaryEventCoefficients c;
    c.mercury = inner(required(j, "mercury"));
    c.venus = inner(required(j, "venus"));
    c.mars = outer(required(j, "mars"));
    c.jupiter = outer(required(j, "jupiter"));
    c.saturn = outer(required(j, "saturn"));
    c.uranus = outer(required(j, "uranus"));
    c.neptune = outer(required(j, "neptune"));
    return c;
}

json PlanetaryEventCoefficients::toJson() const {
    json j = json::object();
    auto innerJson = [](const InnerPlanet& p) {
        json o = json::object();
        put(o, "inferiorConjunction", p.inferiorConjunction);
        put(o, "superiorConjunction", p.superiorConjunction);
        put(o, "greatestEasternElongation", p.greatestEasternElongation);
        put(o, "greatestWesternElongation", p.greatestWesternElongation);
        return o;
    };
    auto outerJson = [](const OuterPlanet& p) {
        json o = json::object();
        put(o, "opposition", p.opposition);
        put(o, "conjunction", p.conjunction);
        return o;
    };
    j["mercury"] = innerJson(mercury);
    j["venus"] = innerJson(venus);
    j["mars"] = outerJson(mars);
    j["jupiter"] = outerJson(jupiter);
    j["saturn"] = outerJson(saturn);
    j["uranus"] = outerJson(uranus);
    j["neptune"] = outerJson(neptune);
    return j;
}

const PlanetaryEventCoefficients& planetaryEventCoefficients() {
    static const PlanetaryEventCoefficients shared = [] {
        auto path = bundleResource("planetaryEventCoefficients", "json");
        auto text = path ? readFile(*path) : std::nullopt;
        if (!text) fatal("Missing resource planetaryEventCoefficients.json");
        json j = json::parse(*text, nullptr, false);
        if (j.is_discarded()) fatal("planetaryEventCoefficients.json is not valid JSON");
        try {
            return PlanetaryEventCoefficients::fromJson(j);
        } catch (const DecodingError& e) {
            fatal(std::string("planetaryEventCoefficients.json: ") + e.what());
        }
    }();
    return shared;
}

} // namespace orvella
