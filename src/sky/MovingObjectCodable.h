#pragma once
// The JSON record of one moving body (planet, moon, comet, asteroid, satellite), and the decoded form of
// a whole moving-object file. The file root itself ("version", "objects", "satellites") is read by
// AsteroidsFile (catalog/feeds), which keeps the records as untyped values; DecodedAsteroidsFile
// decodes every one of them, all or nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "astro/BrightnessDecodable.h"
#include "astro/OrbitCodable.h"
#include "astro/RotatorCodable.h"
#include "catalog/feeds/AsteroidsFile.h"
#include "foundation/DecodingError.h"
#include "sky/MetalModelCodable.h"

namespace orvella {

struct DiscoveryDateComponents {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> day;

    static DiscoveryDateComponents decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    friend bool operator==(const DiscoveryDateComponents&, const DiscoveryDateComponents&) = default;
};

struct Names {
    std::map<std::string, std::string> common; // language code -> name; "default" is untranslated
    std::string uniqueId;
    std::optional<std::string> systematic;
    std::optional<std::vector<std::string>> alternate;

    static Names decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    friend bool operator==(const Names&, const Names&) = default;
};

struct DataStruct {
    std::optional<std::vector<double>> radii; // km: two equatorial semi-axes, then the polar one
    std::optional<double> bv;
    std::optional<std::vector<std::string>> discoverers;
    std::optional<std::int64_t> norad;
    std::optional<std::vector<std::string>> countries;
    std::optional<std::vector<std::string>> designations;
    std::optional<std::vector<std::string>> disciplines;
    std::optional<std::vector<std::string>> crew;
    std::optional<std::string> launchDate; // "yyyy-MM-dd"
    std::optional<std::string> launchSite;
    std::optional<std::string> launchVehicle;
    std::optional<std::string> description;
    std::optional<std::string> cospar;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> number;
    std::optional<double> mass_kg;
    std::optional<OrbitCodable> meanOrbit;
    std::optional<std::string> thumbnail; // the one field set after loading (the comet feed)
    std::optional<std::string> symbol;
    std::optional<std::vector<std::string>> eclipsers;
    std::optional<DiscoveryDateComponents> discoveryDateComponents;

    static DataStruct decode(const nlohmann::json& json);
    nlohmann::ordered_json encode() const;
    friend bool operator==(const DataStruct&, const DataStruct&) = default;
};

struct MovingObjectCodable {
    std::optional<std::vector<std::string>> keywords;
    std::optional<Names> names;
    std::optional<std::string> classification;
    std::optional<std::vector<double>> color;
    std::optional<std::vector<std::string>> eclipsers;
    DataStruct data;
    std::optional<OrbitCodable> orbit;
    BrightnessDecodable brightness;
    std::optional<MetalModelCodable> metalModel;
    std::map<std::string, std::string> wikilinks;
    std::optional<RotatorCodable> rotator;

    // Throws DecodingError naming the record, the key and the fault.
    static MovingObjectCodable decode(const nlohmann::json& json);
    // The keys in record order; absent optional keys are left out, "data" and "wikilinks" always written.
    nlohmann::ordered_json encode() const;
};

// Why a record holds values no real body has (see catalog/feeds/FeedRecordChecks.h: non-finite or
// impossible Kepler elements, in "orbit" or in the data block's "meanOrbit", or a name too long), or
// nothing.
std::optional<std::string> recordFault(const MovingObjectCodable& record);

// A name from data made safe to use as a file name: only ASCII letters, digits, '-', '_' and '.' are
// kept, and leading dots are dropped (so no separators, no "..", no hidden files). Empty when nothing
// is left.
std::string safeResourceName(std::string_view name);

struct DecodedAsteroidsFile {
    std::int64_t version = 0;
    std::optional<std::vector<MovingObjectCodable>> objects;
    std::optional<std::vector<MovingObjectCodable>> satellites;

    // Decodes a whole file; throws FeedDecodingError for a bad root and DecodingError for a bad record.
    // Takes the file `prepare` decoded from the same bytes, if there is one.
    static DecodedAsteroidsFile decode(std::string_view bytes);
    // Decodes every record of a file whose root was read already.
    static DecodedAsteroidsFile decode(const AsteroidsFile& file);

    // Decoding ahead of use, on any thread: the result is kept for the next `decode` or `takePrepared`
    // of the same bytes. Bytes that do not decode are not kept (their `decode` reports the error).
    static void prepare(std::string bytes);
    // The file prepared from these bytes, taken out of the store; nothing when there is none.
    static std::optional<DecodedAsteroidsFile> takePrepared(std::string_view bytes);
    // Drops what was prepared and not taken.
    static void discardPrepared();
};

} // namespace orvella
