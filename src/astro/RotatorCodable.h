#pragma once
// The rotation record of a moving object's JSON ("rotator"), and the factory that makes its model.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "astro/Rotator.h"

namespace orvella {

struct RotatorCodable {
    enum class ClassName { de404, fixedAxis, spice };

    ClassName className = ClassName::de404;
    std::optional<double> rotationalPeriod;
    std::optional<double> rotationZeroDate;
    std::optional<double> rotationPeriod;
    std::optional<std::vector<double>> axis;
    std::optional<std::vector<double>> eclipticPole;
    std::optional<std::vector<double>> poleRA;
    std::optional<std::vector<double>> poleDec;
    std::optional<std::vector<double>> polePM;
    std::optional<std::vector<double>> nutPrecRA;
    std::optional<std::vector<double>> nutPrecDec;
    std::optional<std::vector<double>> nutPrecPM;
    std::optional<std::vector<std::vector<double>>> nutPrecAngles;

    // Throws DecodingError when "className" is missing or unknown, or a key has the wrong type.
    static RotatorCodable fromJson(const nlohmann::json& j);
    // "className" first, then each present key in the record's order; absent keys are left out.
    nlohmann::json toJson() const;

    static const char* rawValue(ClassName c);
};

// The model a record names; nothing for no record.
std::shared_ptr<Rotator> makeRotator(const std::optional<RotatorCodable>& record);

} // namespace orvella
