/*
 * Converts moving-object records between JSON and typed structs. Each decode first checks that it
 * was given an object, then reads its keys through the jsonfields helpers; a key of the wrong kind
 * goes to wrongType, naming the record kind and the key. Each encode writes keys in a fixed order
 * and leaves out absent optionals. recordFault screens a decoded record for impossible names and
 * Kepler elements. Whole files are decoded record by record. A file can also be decoded ahead of
 * time by prepare into a store keyed by its bytes, which decode(bytes) checks before doing the
 * work itself.
 */
#include "sky/MovingObjectCodable.h"

#include <cmath>

#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/Json.h"
#include "foundation/JsonFields.h"
#include "foundation/TakeOnceStore.h"

namespace orvella {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace jsonfields;

constexpr const char* kRecord = "Moving object record";
constexpr const char* kNames = "Moving object names";
constexpr const char* kData = "Moving object data";
constexpr const char* kDate = "Discovery date";

// Integers pass as they are, and so do floats that are finite and whole: 3.0 gives 3, but 3.5, NaN
// or 1e19 go to wrongType. The 9.2e18 bound keeps the cast inside the int64 range, whose limit is
// about 9.22e18.
std::optional<std::int64_t> optionalInt64(const json& o, const char* record, const char* key) {
    const json* v = present(o, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) return v->get<std::int64_t>();
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(d);
    }
    wrongType(record, key, "an integer");
}

// An absent key gives nothing and an empty array gives an empty list. A single non-string element
// rejects the whole key rather than being skipped.
std::optional<std::vector<std::string>> optionalStrings(const json& o, const char* record, const char* key) {
    const json* v = present(o, key);
    if (!v) return std::nullopt;
    if (!v->is_array()) wrongType(record, key, "a list of strings");
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& e : *v) {
        if (!e.is_string()) wrongType(record, key, "a list of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Every value must be a string. The std::map stores the entries sorted by key, so encoding writes
// them in alphabetical order, not in the order the file gave them.
std::map<std::string, std::string> stringMap(const json& v, const char* record, const char* key) {
    if (!v.is_object()) wrongType(record, key, "an object of strings");
    std::map<std::string, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!it.value().is_string()) wrongType(record, key, "an object of strings");
        out.emplace(it.key(), it.value().get<std::string>());
    }
    return out;
}

const json& requiredObject(const json& o, const char* record, const char* key) {
    const json& v = required(o, record, key);
    if (!v.is_object()) wrongType(record, key, "an object");
    return v;
}

// Labels the error with the record kind, so a non-object at any level of nesting says which part
// of the record failed.
void checkObject(const json& j, const char* record) {
    if (!j.is_object()) throw DecodingError(std::string(record) + ": not a JSON object");
}

// An absent optional writes no key at all rather than a JSON null; this is what lets encode leave
// out the keys a record lacks.
template <typename T> void put(ordered_json& out, const char* key, const std::optional<T>& value) {
    if (value) out[key] = *value;
}

ordered_json stringMapJson(const std::map<std::string, std::string>& map) {
    ordered_json out = ordered_json::object();
    for (const auto& [k, v] : map)
        out[k] = v;
    return out;
}

// A nested record written by its own type, with its class or model key first.
ordered_json ordered(const json& j, const char* firstKey) {
    ordered_json out = ordered_json::object();
    // The key is checked with contains first, so a record without it simply starts with its other
    // keys.
    if (j.contains(firstKey)) out[firstKey] = j[firstKey];
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != firstKey) out[it.key()] = ordered_json::parse(it.value().dump());
    return out;
}

// The first record that fails throws, and no partial list is returned, which is what makes a file
// decode all or nothing.
std::vector<MovingObjectCodable> decodeRecords(const ValueList& list) {
    std::vector<MovingObjectCodable> out;
    out.reserve(list.size());
    for (const Value& record : list)
        out.push_back(MovingObjectCodable::decode(jsonFromValue(record)));
    return out;
}

} // namespace

// Each part is optional, and no range is checked: a month of 13 or a negative day decodes as
// given.
DiscoveryDateComponents DiscoveryDateComponents::decode(const json& j) {
    checkObject(j, kDate);
    DiscoveryDateComponents d;
    d.year = optionalInt64(j, kDate, "year");
    d.month = optionalInt64(j, kDate, "month");
    d.day = optionalInt64(j, kDate, "day");
    return d;
}

ordered_json DiscoveryDateComponents::encode() const {
    ordered_json out = ordered_json::object();
    put(out, "year", year);
    put(out, "month", month);
    put(out, "day", day);
    return out;
}

// "common" and "uniqueId" are required, and uniqueId must be a string. "systematic" and
// "alternate" may be absent.
Names Names::decode(const json& j) {
    checkObject(j, kNames);
    Names n;
    n.common = stringMap(required(j, kNames, "common"), kNames, "common");
    const json& id = required(j, kNames, "uniqueId");
    if (!id.is_string()) wrongType(kNames, "uniqueId", "a string");
    n.uniqueId = id.get<std::string>();
    n.systematic = optionalString(j, kNames, "systematic");
    n.alternate = optionalStrings(j, kNames, "alternate");
    return n;
}

ordered_json Names::encode() const {
    ordered_json out = ordered_json::object();
    out["common"] = stringMapJson(common);
    out["uniqueId"] = uniqueId;
    put(out, "systematic", systematic);
    put(out, "alternate", alternate);
    return out;
}

// meanOrbit and discoveryDateComponents are found with present and then type-checked by their own
// decoders, not here.
DataStruct DataStruct::decode(const json& j) {
    checkObject(j, kData);
    DataStruct d;
    d.radii = optionalDoubleList(j, kData, "radii");
    d.bv = optionalDouble(j, kData, "bv");
    d.discoverers = optionalStrings(j, kData, "discoverers");
    d.norad = optionalInt64(j, kData, "norad");
    d.countries = optionalStrings(j, kData, "countries");
    d.designations = optionalStrings(j, kData, "designations");
    d.disciplines = optionalStrings(j, kData, "disciplines");
    d.crew = optionalStrings(j, kData, "crew");
    d.launchDate = optionalString(j, kData, "launchDate");
    d.launchSite = optionalString(j, kData, "launchSite");
    d.launchVehicle = optionalString(j, kData, "launchVehicle");
    d.description = optionalString(j, kData, "description");
    d.cospar = optionalString(j, kData, "cospar");
    d.index = optionalInt64(j, kData, "index");
    d.number = optionalInt64(j, kData, "number");
    d.mass_kg = optionalDouble(j, kData, "mass_kg");
    if (const json* v = present(j, "meanOrbit")) d.meanOrbit = OrbitCodable::decode(*v);
    d.thumbnail = optionalString(j, kData, "thumbnail");
    d.symbol = optionalString(j, kData, "symbol");
    d.eclipsers = optionalStrings(j, kData, "eclipsers");
    if (const json* v = present(j, "discoveryDateComponents"))
        d.discoveryDateComponents = DiscoveryDateComponents::decode(*v);
    return d;
}

ordered_json DataStruct::encode() const {
    ordered_json out = ordered_json::object();
    put(out, "radii", radii);
    put(out, "bv", bv);
    put(out, "discoverers", discoverers);
    put(out, "norad", norad);
    put(out, "countries", countries);
    put(out, "designations", designations);
    put(out, "disciplines", disciplines);
    put(out, "crew", crew);
    put(out, "launchDate", launchDate);
    put(out, "launchSite", launchSite);
    put(out, "launchVehicle", launchVehicle);
    put(out, "description", description);
    put(out, "cospar", cospar);
    put(out, "index", index);
    put(out, "number", number);
    put(out, "mass_kg", mass_kg);
    if (meanOrbit) out["meanOrbit"] = meanOrbit->encode();
    put(out, "thumbnail", thumbnail);
    put(out, "symbol", symbol);
    put(out, "eclipsers", eclipsers);
    if (discoveryDateComponents) out["discoveryDateComponents"] = discoveryDateComponents->encode();
    return out;
}

// "data", "brightness" and "wikilinks" must be present. "metalModel" is checked to be an object
// here before MetalModelCodable decodes it. names, orbit and rotator may be absent.
MovingObjectCodable MovingObjectCodable::decode(const json& j) {
    checkObject(j, kRecord);
    MovingObjectCodable r;
    r.keywords = optionalStrings(j, kRecord, "keywords");
    if (const json* v = present(j, "names")) r.names = Names::decode(*v);
    r.classification = optionalString(j, kRecord, "classification");
    r.color = optionalDoubleList(j, kRecord, "color");
    r.eclipsers = optionalStrings(j, kRecord, "eclipsers");
    r.data = DataStruct::decode(requiredObject(j, kRecord, "data"));
    if (const json* v = present(j, "orbit")) r.orbit = OrbitCodable::decode(*v);
    r.brightness = BrightnessDecodable::fromJson(requiredObject(j, kRecord, "brightness"));
    if (const json* v = present(j, "metalModel")) {
        if (!v->is_object()) wrongType(kRecord, "metalModel", "an object");
        r.metalModel = MetalModelCodable::decode(*v);
    }
    r.wikilinks = stringMap(required(j, kRecord, "wikilinks"), kRecord, "wikilinks");
    if (const json* v = present(j, "rotator")) r.rotator = RotatorCodable::fromJson(*v);
    return r;
}

// Writes keys in the same order decode reads them. brightness and rotator pass through ordered()
// so that their "model" or "className" key comes first.
ordered_json MovingObjectCodable::encode() const {
    ordered_json out = ordered_json::object();
    put(out, "keywords", keywords);
    if (names) out["names"] = names->encode();
    put(out, "classification", classification);
    put(out, "color", color);
    put(out, "eclipsers", eclipsers);
    out["data"] = data.encode();
    if (orbit) out["orbit"] = orbit->encode();
    out["brightness"] = ordered(brightness.toJson(), "model");
    if (metalModel) out["metalModel"] = metalModel->encode();
    out["wikilinks"] = stringMapJson(wikilinks);
    if (rotator) out["rotator"] = ordered(rotator->toJson(), "className");
    return out;
}

namespace {

// Only Kepler orbits are screened; an absent orbit or any other class gives no fault. The fields
// are copied into KeplerElements for the shared check.
std::optional<std::string> orbitFault(const std::optional<OrbitCodable>& orbit) {
    if (!orbit || orbit->className != OrbitCodable::ClassName::kepler) return std::nullopt;
    KeplerElements e;
    e.periapsisEpoch = orbit->periapsisEpoch;
    e.periapsisDistance = orbit->periapsisDistance;
    e.k = orbit->k;
    e.eccentricity = orbit->eccentricity;
    e.inclination = orbit->inclination;
    e.argumentOfPerihelion = orbit->argumentOfPerihelion;
    e.longitudeOfAscendingNode = orbit->longitudeOfAscendingNode;
    e.orbitalPeriod = orbit->orbitalPeriod;
    return keplerElementsFault(e);
}

} // namespace

// Returns the first fault found, checking in this order: uniqueId, the common names, the
// systematic name, the alternate names, the orbit, then the mean orbit. A record without names
// goes straight to the orbit checks.
std::optional<std::string> recordFault(const MovingObjectCodable& record) {
    if (record.names) {
        if (auto fault = nameFault(record.names->uniqueId)) return fault;
        for (const auto& [language, name] : record.names->common)
            if (auto fault = nameFault(name)) return fault;
        if (record.names->systematic)
            if (auto fault = nameFault(*record.names->systematic)) return fault;
        if (record.names->alternate)
            for (const auto& name : *record.names->alternate)
                if (auto fault = nameFault(name)) return fault;
    }
    if (auto fault = orbitFault(record.orbit)) return fault;
    return orbitFault(record.data.meanOrbit);
}

// Characters are filtered one at a time, and a dot is dropped only while nothing has been kept
// yet. For example, "../a b.png" loses both leading dots, the slash and the space and gives
// "ab.png"; "/.x" gives "x" because the dot still leads once the slash is gone.
std::string safeResourceName(std::string_view name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) continue;
        if (c == '.' && out.empty()) continue;
        out.push_back(c);
    }
    return out;
}

namespace {

TakeOnceStore<std::string, DecodedAsteroidsFile>& preparedFiles() {
    // Allocated once and never deleted, so the store stays usable until the process ends, even
    // from code that runs during static destruction.
    static auto* files = new TakeOnceStore<std::string, DecodedAsteroidsFile>(); // lives for the whole run
    return *files;
}

} // namespace

// Uses a result prepare stored for identical bytes; otherwise decodes now, and any root or record
// error propagates to the caller.
DecodedAsteroidsFile DecodedAsteroidsFile::decode(std::string_view bytes) {
    if (auto file = takePrepared(bytes)) return std::move(*file);
    return decode(AsteroidsFile::decode(bytes));
}

// Any decoding exception is swallowed and nothing is stored, so a later decode of the same bytes
// repeats the work and throws the error to its caller then.
void DecodedAsteroidsFile::prepare(std::string bytes) {
    std::optional<DecodedAsteroidsFile> file;
    try {
        file = decode(AsteroidsFile::decode(bytes));
    } catch (const std::exception&) {
        return;
    }
    // The bytes are moved into the store as its key only after decoding has finished with them.
    preparedFiles().put(std::move(bytes), std::move(*file));
}

// Taking removes the entry, so each prepared result serves one decode; a second decode of the same
// bytes does the work again.
std::optional<DecodedAsteroidsFile> DecodedAsteroidsFile::takePrepared(std::string_view bytes) {
    return preparedFiles().take(bytes);
}

void DecodedAsteroidsFile::discardPrepared() {
    preparedFiles().clear();
}

// The version is copied without checking it. An absent list stays absent, which keeps it distinct
// from a list that is present but empty.
DecodedAsteroidsFile DecodedAsteroidsFile::decode(const AsteroidsFile& file) {
    DecodedAsteroidsFile out;
    out.version = file.version;
    if (file.objects) out.objects = decodeRecords(*file.objects);
    if (file.satellites) out.satellites = decodeRecords(*file.satellites);
    return out;
}

} // namespace orvella
