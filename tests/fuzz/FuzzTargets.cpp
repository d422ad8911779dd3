#include "FuzzTargets.h"

#include <string>

#include "astro/ElementSet.h"
#include "astro/Location.h"
#include "astro/MagneticDeclination.h"
#include "astro/SGP4.h"
#include "catalog/feeds/ExoplanetDownloader.h"
#include "catalog/feeds/Gzip.h"
#include "foundation/Json.h"
#include "foundation/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sky/MovingObjectCodable.h"
#include "sky/VertexFile.h"

namespace orvella::fuzz {

namespace {

std::string_view bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A feed's JSON: the generic values and their round trip, the defaults store's tagged form, and the
// moving-object records of the comet, asteroid, moon and satellite feeds.
void readJson(std::string_view text) {
    if (auto value = parseJson(text)) (void)parseJson(toJson(*value));
    (void)UserDefaults::decode(std::string(text));
    try {
        (void)DecodedAsteroidsFile::decode(text);
    } catch (const std::exception&) {
    }
}

} // namespace

// Two lines split at the first line break, read and propagated near their epoch and far from it.
int elementSet(const std::uint8_t* data, std::size_t size) {
    std::string_view text = bytes(data, size);
    std::size_t cut = text.find('\n');
    if (cut == std::string_view::npos) return 0;
    try {
        SGP4 sgp4(text.substr(0, cut), text.substr(cut + 1));
        for (double days : {0.0, 0.5, -3.0, 400.0, 1e4, -1e6})
            (void)sgp4.getDeltaAtTime(sgp4.epoch() + days);
    } catch (const ElementSetError&) {
    }
    return 0;
}

int jsonFeed(const std::uint8_t* data, std::size_t size) {
    readJson(bytes(data, size));
    return 0;
}

// Location.plist and the other property lists: decoded, re-encoded both ways and decoded again.
int propertyList(const std::uint8_t* data, std::size_t size) {
    std::string_view text = bytes(data, size);
    if (auto value = parsePropertyList(text)) {
        try {
            (void)parsePropertyList(propertyListXml(*value));
            (void)parsePropertyList(propertyListBinary(*value));
        } catch (const std::runtime_error&) {
        }
    }
    (void)Location::decodeSettings(std::string(text));
    return 0;
}

int vertexFile(const std::uint8_t* data, std::size_t size) {
    try {
        VertexFile file = VertexFile::parse(bytes(data, size), "fuzz");
        (void)file.homogeneousPoints();
    } catch (const VertexFileError&) {
    }
    return 0;
}

// A coefficient file, evaluated at one place and date when it reads.
int magneticModel(const std::uint8_t* data, std::size_t size) {
    if (auto model = GeomagneticModel::parse(bytes(data, size)))
        (void)MagneticDeclination::field(*model, 48.0, 11.0, 0.0, 2026.0);
    return 0;
}

// A gzip answer of a feed: unpacked, and what comes out read as the feed's JSON.
int gzipBody(const std::uint8_t* data, std::size_t size) {
    if (auto unpacked = gunzip(bytes(data, size))) readJson(*unpacked);
    return 0;
}

int exoplanetDatabase(const std::uint8_t* data, std::size_t size) {
    (void)readExoplanetDatabase(std::string(bytes(data, size)));
    return 0;
}

} // namespace orvella::fuzz
