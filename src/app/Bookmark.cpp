/*
 * Converts bookmark records to property-list values and back, and limits names by counting UTF-8
 * code points. encode writes one dictionary per bookmark, and encodeList puts those dictionaries
 * in an array written as a binary property list. decodeList parses the bytes, requires an array
 * root and passes each entry to decode. decode reads every key through the typed readers in the
 * anonymous namespace. These throw BookmarkDecodingError naming the key when it is missing, null
 * or of another type, so the first bad key ends the whole list.
 */
#include "app/Bookmark.h"

#include "foundation/PropertyList.h"

namespace orvella {

namespace {

// Each double becomes one list element, in order. An empty vector gives an empty list, which
// numbers reads back as an empty vector.
Value vectorValue(const std::vector<double>& v) {
    ValueList list;
    for (double x : v)
        list.emplace_back(x);
    return Value(std::move(list));
}

// A key that is present but null counts as missing, so decode rejects it like an absent key. The
// returned reference points into d.
const Value& required(const ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || it->second.isNull())
        throw BookmarkDecodingError(std::string("Bookmark: no value for ") + key);
    return it->second;
}

// Because it never returns, each typed reader below can dereference its optional right after the
// check.
[[noreturn]] void mistyped(const char* key, const char* type) {
    throw BookmarkDecodingError(std::string("Bookmark: ") + key + " is not " + type);
}

double number(const ValueDict& d, const char* key) {
    auto v = required(d, key).asNumber();
    if (!v) mistyped(key, "a number");
    return *v;
}

std::int64_t integer(const ValueDict& d, const char* key) {
    auto v = required(d, key).asInt();
    if (!v) mistyped(key, "an integer");
    return *v;
}

bool boolean(const ValueDict& d, const char* key) {
    auto v = required(d, key).asBool();
    if (!v) mistyped(key, "a Boolean");
    return *v;
}

std::string text(const ValueDict& d, const char* key) {
    auto v = required(d, key).asString();
    if (!v) mistyped(key, "a text");
    return *v;
}

// Every element must convert: one non-number fails the whole key instead of being skipped. The
// length is not checked, so an empty or overlong list is accepted.
std::vector<double> numbers(const ValueDict& d, const char* key) {
    const ValueList* list = required(d, key).list();
    if (!list) mistyped(key, "an array");
    std::vector<double> out;
    for (const Value& e : *list) {
        auto x = e.asNumber();
        if (!x) mistyped(key, "an array of numbers");
        out.push_back(*x);
    }
    return out;
}

// Missing or null gives nullopt, but a present value of another type still throws. An optional key
// is therefore never a way to pass bad data.
std::optional<std::string> optionalText(const ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || it->second.isNull()) return std::nullopt;
    auto v = it->second.asString();
    if (!v) mistyped(key, "a text");
    return v;
}

std::optional<std::int64_t> optionalInteger(const ValueDict& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || it->second.isNull()) return std::nullopt;
    auto v = it->second.asInt();
    if (!v) mistyped(key, "an integer");
    return v;
}

} // namespace

// Key names match decode's one for one. A field added to Bookmark needs a line here and in decode,
// or a round trip loses it and operator== then tells the copies apart.
Value Bookmark::encode() const {
    ValueDict d;
    d["name"] = Value(name);
    if (version) d["version"] = Value(*version);
    d["longitude"] = Value(longitude);
    d["latitude"] = Value(latitude);
    d["julianDate"] = Value(julianDate);
    d["position"] = vectorValue(position);
    d["forward"] = vectorValue(forward);
    d["up"] = vectorValue(up);
    d["right"] = vectorValue(right);
    d["fieldOfView"] = Value(fieldOfView);
    d["altitude"] = Value(altitude);
    d["azimuth"] = Value(azimuth);
    d["mapMode"] = Value(mapMode);
    d["starLimitingMagnitudeParameter"] = Value(starLimitingMagnitudeParameter);
    d["starLimitingMagnitude"] = Value(starLimitingMagnitude);
    d["starLabelsFlag"] = Value(starLabelsFlag);
    d["constellationLinesFlag"] = Value(constellationLinesFlag);
    d["constellationLabelsFlag"] = Value(constellationLabelsFlag);
    d["constellationArtFlag"] = Value(constellationArtFlag);
    d["constellationBoundariesFlag"] = Value(constellationBoundariesFlag);
    d["deepSkyLimitingMagnitudeParameter"] = Value(deepSkyLimitingMagnitudeParameter);
    d["deepSkyAbstractFlag"] = Value(deepSkyAbstractFlag);
    d["deepSkyRealisticFlag"] = Value(deepSkyRealisticFlag);
    d["deepSkyObjectNames"] = Value(deepSkyObjectNames);
    d["equatorialGridFlag"] = Value(equatorialGridFlag);
    d["eclipticGridFlag"] = Value(eclipticGridFlag);
    d["galacticGridFlag"] = Value(galacticGridFlag);
    d["altazimuthalGridFlag"] = Value(altazimuthalGridFlag);
    d["eclipticFlag"] = Value(eclipticFlag);
    d["autoOrientFlag"] = Value(autoOrientFlag);
    d["pivotDistance"] = Value(pivotDistance);
    if (selectedObjectId) d["selectedObjectId"] = Value(*selectedObjectId);
    if (pivotObjectId) d["pivotObjectId"] = Value(*pivotObjectId);
    return Value(std::move(d));
}

// Keys are read in field order, and the first failing key throws, so later keys are not checked.
// The name limit is tested before any other key is read.
Bookmark Bookmark::decode(const Value& value) {
    const ValueDict* dict = value.dict();
    if (!dict) throw BookmarkDecodingError("Bookmark: the record is not a dictionary");
    const ValueDict& d = *dict;
    Bookmark b;
    b.name = text(d, "name");
    // The count is in code points, not bytes, so a 256-character name in a multibyte script passes
    // while taking far more than 256 bytes.
    if (nameLength(b.name) > kMaxNameCharacters)
        throw BookmarkDecodingError("Bookmark: the name has more than " + std::to_string(kMaxNameCharacters) +
                                    " characters");
    b.version = optionalInteger(d, "version");
    b.longitude = number(d, "longitude");
    b.latitude = number(d, "latitude");
    b.julianDate = number(d, "julianDate");
    b.position = numbers(d, "position");
    b.forward = numbers(d, "forward");
    b.up = numbers(d, "up");
    b.right = numbers(d, "right");
    b.fieldOfView = number(d, "fieldOfView");
    b.altitude = number(d, "altitude");
    b.azimuth = number(d, "azimuth");
    b.mapMode = integer(d, "mapMode");
    b.starLimitingMagnitudeParameter = number(d, "starLimitingMagnitudeParameter");
    b.starLimitingMagnitude = number(d, "starLimitingMagnitude");
    b.starLabelsFlag = boolean(d, "starLabelsFlag");
    b.constellationLinesFlag = boolean(d, "constellationLinesFlag");
    b.constellationLabelsFlag = boolean(d, "constellationLabelsFlag");
    b.constellationArtFlag = boolean(d, "constellationArtFlag");
    b.constellationBoundariesFlag = boolean(d, "constellationBoundariesFlag");
    b.deepSkyLimitingMagnitudeParameter = number(d, "deepSkyLimitingMagnitudeParameter");
    b.deepSkyAbstractFlag = boolean(d, "deepSkyAbstractFlag");
    b.deepSkyRealisticFlag = boolean(d, "deepSkyRealisticFlag");
    b.deepSkyObjectNames = boolean(d, "deepSkyObjectNames");
    b.equatorialGridFlag = boolean(d, "equatorialGridFlag");
    b.eclipticGridFlag = boolean(d, "eclipticGridFlag");
    b.galacticGridFlag = boolean(d, "galacticGridFlag");
    b.altazimuthalGridFlag = boolean(d, "altazimuthalGridFlag");
    b.eclipticFlag = boolean(d, "eclipticFlag");
    b.autoOrientFlag = boolean(d, "autoOrientFlag");
    b.pivotDistance = number(d, "pivotDistance");
    b.selectedObjectId = optionalText(d, "selectedObjectId");
    b.pivotObjectId = optionalText(d, "pivotObjectId");
    return b;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). Example: "é" is 0xC3 0xA9;
// 0xC3 & 0xC0 is 0xC0 and counts, 0xA9 & 0xC0 is 0x80 and does not, giving one character. The
// bytes are not validated, so malformed text is counted by the same rule.
std::size_t Bookmark::nameLength(const std::string& name) {
    std::size_t n = 0;
    for (unsigned char c : name)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Continuation bytes are skipped, so the count rises only at lead bytes. When the lead byte at
// index i begins character kMaxNameCharacters + 1 (the 257th), substr(0, i) keeps exactly 256
// whole characters. Names at or under the limit come back unchanged.
std::string Bookmark::limitedName(const std::string& name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++characters > kMaxNameCharacters) return name.substr(0, i);
    }
    return name;
}

std::string Bookmark::encodeList(const std::vector<Bookmark>& bookmarks) {
    ValueList list;
    for (const Bookmark& b : bookmarks)
        list.push_back(b.encode());
    return propertyListBinary(Value(std::move(list)));
}

std::vector<Bookmark> Bookmark::decodeList(const std::string& bytes) {
    auto root = parsePropertyList(bytes);
    // Bytes that do not parse give no root and their own message, kept apart from a root of the
    // wrong type below.
    if (!root) throw BookmarkDecodingError("Bookmarks: not a property list");
    const ValueList* list = root->list();
    if (!list) throw BookmarkDecodingError("Bookmarks: the root is not an array");
    std::vector<Bookmark> out;
    // Records are decoded in array order; an exception from decode leaves this loop and drops the
    // records already read.
    for (const Value& v : *list)
        out.push_back(decode(v));
    return out;
}

} // namespace orvella
