#pragma once
// A saved view of the sky: the observer's place, the time shown, the camera, the map mode, the limiting
// magnitudes, the display switches and the selected and pivot objects. The sky view makes and applies
// these records; the bookmark list names them and keeps them in "bookmarks.plist" (a binary property
// list whose root is an array of one dictionary per bookmark).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

// A bookmark list or record that cannot be read: the message names the key that is missing or has the
// wrong type.
class BookmarkDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Bookmark {
    // Longer names are not read (a name is a line in a list, not a document).
    static constexpr std::size_t kMaxNameCharacters = 256;

    std::string name;
    std::optional<std::int64_t> version;
    double longitude = 0; // degrees, east positive
    double latitude = 0;  // degrees, north positive
    double julianDate = 0;
    // Camera vectors as stored: three numbers each (fewer give the camera's defaults when applied).
    std::vector<double> position;
    std::vector<double> forward;
    std::vector<double> up;
    std::vector<double> right;
    double fieldOfView = 0; // radians
    double altitude = 0;    // radians
    double azimuth = 0;     // radians
    std::int64_t mapMode = 0;
    double starLimitingMagnitudeParameter = 0;
    double starLimitingMagnitude = 0;
    bool starLabelsFlag = false;
    bool constellationLinesFlag = false;
    bool constellationLabelsFlag = false;
    bool constellationArtFlag = false;
    bool constellationBoundariesFlag = false;
    double deepSkyLimitingMagnitudeParameter = 0;
    bool deepSkyAbstractFlag = false;
    bool deepSkyRealisticFlag = false;
    bool deepSkyObjectNames = false;
    bool equatorialGridFlag = false;
    bool eclipticGridFlag = false;
    bool galacticGridFlag = false;
    bool altazimuthalGridFlag = false;
    bool eclipticFlag = false;
    bool autoOrientFlag = false;
    double pivotDistance = 0; // light-years
    std::optional<std::string> selectedObjectId;
    std::optional<std::string> pivotObjectId;

    friend bool operator==(const Bookmark&, const Bookmark&) = default;

    // The record as a dictionary: every key, the optional ones only when they have a value.
    Value encode() const;
    // Throws BookmarkDecodingError when a required key is missing or holds another type, or the name has
    // more than kMaxNameCharacters characters; keys that are not known are ignored. Whole numbers are
    // accepted where a double is stored.
    static Bookmark decode(const Value& value);

    // A list as the bytes of a binary property list, and back. Decoding fails as a whole when any record
    // is unreadable (BookmarkDecodingError), or when the bytes are not a property list array.
    static std::string encodeList(const std::vector<Bookmark>& bookmarks);
    static std::vector<Bookmark> decodeList(const std::string& bytes);

    // The name's number of characters (Unicode code points of its UTF-8 text).
    static std::size_t nameLength(const std::string& name);
    // The name cut to at most kMaxNameCharacters characters, never inside a character.
    static std::string limitedName(const std::string& name);
};

} // namespace orvella
