#pragma once
// The JSON record of a flare vector inside a brightness record's "flareVectors" list.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvella {

class FlareVector;

struct FlareVectorCodable {
    std::optional<std::string> name;
    std::optional<std::vector<double>> vector; // x, y, z (further numbers are ignored)

    // Absent and null keys stay absent, other keys are ignored. Throws DecodingError for an entry that is
    // not an object, a "name" that is not a string or a "vector" that is not a list of numbers.
    static FlareVectorCodable fromJson(const nlohmann::json& j);
    // Every entry of a "flareVectors" list; throws DecodingError as above, or for a value that is not a list.
    static std::vector<FlareVectorCodable> listFromJson(const nlohmann::json& list);
    // Only the present fields.
    nlohmann::json toJson() const;

    // A flare vector with the name (empty when absent) and the first three numbers (zero when there are
    // fewer than three).
    std::shared_ptr<FlareVector> makeFlareVector() const;

    friend bool operator==(const FlareVectorCodable&, const FlareVectorCodable&) = default;
};

} // namespace orvella
