#pragma once
// The constants from which the instants of greatest elongations, conjunctions and oppositions of the
// planets are computed (Meeus's method for planetary phenomena), read from the built-in
// "planetaryEventCoefficients.json".

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace orvella {

struct PlanetaryEventCoefficients {
    struct Coefficients {
        struct Periodic {
            std::vector<double> secular;
            std::vector<std::vector<double>> sinkM;
            std::vector<std::vector<double>> coskM;
            std::optional<std::vector<std::vector<double>>> abc;
            std::optional<std::vector<std::vector<double>>> sinabc;
            std::optional<std::vector<std::vector<double>>> cosabc;

            // The mean instant `value` (TT) with every correction term added; M in radians.
            double periodicCorrection(double value, double T, double M) const;
        };

        double A = 0;  // JDE of the mean event k = 0
        double B = 0;  // mean synodic period, days
        double M0 = 0; // degrees
        double M1 = 0; // degrees per event
        Periodic periodic;

        // Instants (UT) of the events after `start` (UT) and no later than start + length, ascending,
        // at most ten. Throws std::invalid_argument for a start or length that is not a finite number and
        // for a row whose A is not finite or whose B is 0 or not finite.
        std::vector<double> eventTimes(double start, double length) const;
    };

    struct InnerPlanet {
        std::optional<Coefficients> inferiorConjunction;
        std::optional<Coefficients> superiorConjunction;
        std::optional<Coefficients> greatestEasternElongation;
        std::optional<Coefficients> greatestWesternElongation;
    };

    struct OuterPlanet {
        std::optional<Coefficients> opposition;
        std::optional<Coefficients> conjunction;
    };

    InnerPlanet mercury, venus;
    OuterPlanet mars, jupiter, saturn, uranus, neptune;

    // Throws DecodingError when a required key is missing or has the wrong type.
    static PlanetaryEventCoefficients fromJson(const nlohmann::json& j);
    nlohmann::json toJson() const;
};

// The shared table, read on first use; a missing or malformed file stops the program.
const PlanetaryEventCoefficients& planetaryEventCoefficients();

// c0 + c1 T + c2 T^2 + ...; 0 for an empty list.
double evaluatePolynomial(const std::vector<double>& coefficients, double T);

} // namespace orvella
