#pragma once
// The JSON record of an orbit inside a moving-object record ("orbit", and "meanOrbit" of its data
// block), and the factory that turns it into a live orbit.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/DecodingError.h"

namespace orvella {

class Orbit;

struct OrbitCodable {
    // Which orbit class a record describes; the JSON strings are the class names, matched exactly.
    enum class ClassName { kepler, de404, sgp4 };
    static const char* jsonString(ClassName name);
    static std::optional<ClassName> classNameFromJson(const std::string& text);

    ClassName className = ClassName::kepler;
    std::optional<double> periapsisEpoch;           // Julian date of periapsis passage
    std::optional<double> periapsisDistance;        // AU
    std::optional<double> k;                        // gravitational parameter of the centre, AU^3/day^2
    std::optional<double> eccentricity;             //
    std::optional<double> inclination;              // degrees, to the J2000 ecliptic
    std::optional<double> argumentOfPerihelion;     // degrees
    std::optional<double> longitudeOfAscendingNode; // degrees, on the J2000 ecliptic
    std::optional<std::string> parentId;            // unique id of the body the orbit is relative to
    std::optional<int> index;                       // body number of the analytical theory, 0...10
    std::optional<double> orbitalPeriod;            // days
    std::optional<std::string> line1;               // two-line element set
    std::optional<std::string> line2;

    // Reads a JSON object. Keys that are absent or null stay absent; unknown keys are ignored. Throws
    // DecodingError when className is missing or unknown, a value has the wrong type, or an
    // OrbitDE404 record's index is outside 0...10.
    static OrbitCodable decode(const nlohmann::json& json);
    static OrbitCodable decode(const nlohmann::ordered_json& json);
    // className, then each present field in declaration order; absent fields are left out.
    nlohmann::ordered_json encode() const;

    friend bool operator==(const OrbitCodable&, const OrbitCodable&) = default;
};

// A new orbit of the record's class; missing parameters take their defaults. Nothing, with an error in
// the log, for an "OrbitSGP4" record whose lines are missing or are not a two-line element set.
std::shared_ptr<Orbit> makeOrbit(const OrbitCodable& record);
// The same, quietly: why there is no orbit goes to `fault` instead of the log, so that a file of many
// such records can be reported in one line.
std::shared_ptr<Orbit> makeOrbit(const OrbitCodable& record, std::string* fault);

} // namespace orvella
