#pragma once
// Distances, speeds, masses and body sizes as text in the user's units (metric or US customary).
// Each operation reads the measurement system in force at the call (MeasurementSystem.h), unless the
// caller passes one.

#include <string>

#include "foundation/MeasurementSystem.h"
#include "foundation/NumberFormatter.h"
#include "foundation/TextAttributes.h"

namespace orvella {

class DescribeUnits {
public:
    // The short distance form with 4 significant figures.
    static std::string distance(double ly);
    // Light-years above 250 AU; else km (mi), preceded by the value in AU above 0.1 AU:
    // "1 AU (149.6 million km)". "-" for the no-distance marker units::noDistance.
    static std::string distance(double ly, int significantFigures);
    static std::string distance(double ly, int significantFigures, MeasurementSystem system);

    // The formatter's text and "ly" from one light-year on, else km or mi.
    static std::string distanceDetailed(double ly, const NumberFormatter& formatter);
    static std::string distanceDetailed(double ly, const NumberFormatter& formatter,
                                        MeasurementSystem system);

    // km/s or mi/s.
    static std::string speed(double lyPerDay, const NumberFormatter& formatter);
    static std::string speed(double lyPerDay, const NumberFormatter& formatter, MeasurementSystem system);

    // kg or lbs, in the given attributes with the font replaced by the system font of 17 points.
    static AttributedString mass(double earthMasses, const NumberFormatter& formatter,
                                 const std::optional<TextAttributes>& attributes);
    static AttributedString mass(double earthMasses, const NumberFormatter& formatter,
                                 const std::optional<TextAttributes>& attributes, MeasurementSystem system);

    // The three diameters 2a, 2b, 2c as detailed distances joined by " ⨯ ".
    static std::string dimensions(const NumberFormatter& formatter, double a, double b, double c);
};

} // namespace orvella
