#pragma once
// The observer: a place (geodetic latitude and longitude) on a parent body, its position and local
// horizon frame (north, west, zenith) at any date, and azimuth and altitude of any direction.
// One shared observer, Location::current(), persists in "Location.plist" in the documents folder.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "astro/AstroObject.h"
#include "foundation/Mat.h"
#include "foundation/Vec.h"
#include "platform/LocationManager.h"

namespace orvella {

class Location {
public:
    // The persisted record.
    struct SettingType {
        double latitude = 0;
        double longitude = 0;
        bool useLocationManager = false;
        std::string name; // the place's name ("name", a key older files lack); empty for none
    };

    // Latitude and longitude 0, no declination, location services off, parent = the home planet.
    Location();
    // Radians; the place goes through setWithLongitude (clamped, declination computed).
    Location(double latitude, double longitude, std::shared_ptr<AstroObject> parent);

    double latitude = 0;            // radians, north positive
    double longitude = 0;           // radians, east positive
    double magneticDeclination = 0; // radians, east positive
    bool useLocationManager = false;
    std::shared_ptr<AstroObject> parent;

    // Moves the observer (note the order): stores the clamped place, broadcasts "locationChanged" when
    // this is the current observer and it has moved about 1 km from the last broadcast place, and
    // recomputes the magnetic declination for today. A latitude or longitude that is not a finite number
    // is ignored (and logged): the observer stays where it was.
    void setWithLongitude(double longitude, double latitude);

    // The place in degrees.
    GeoCoordinate coordinate() const;
    void setCoordinate(const GeoCoordinate& degrees);

    // Follows location services when they are on and have a fix.
    void update();
    // False at exactly (0, 0), for a latitude or longitude that is not a finite number, and when following
    // location services that have no fix.
    bool isValid() const;

    std::string description() const;

    // The name of the place the observer was put at (a city, the place of the computer's time zone);
    // empty once the observer is about 1 km or more away from it.
    std::string name() const;
    // Names the place where the observer is now; a name longer than kMaxNameCharacters characters is cut
    // there (never inside a character), as a bookmark's is.
    void setName(std::string name);
    static constexpr std::size_t kMaxNameCharacters = 256;
    // The name cut to at most kMaxNameCharacters characters (Unicode code points of its UTF-8 text).
    static std::string limitedName(std::string name);

    // Offset from the parent's centre in light-years on J2000 equatorial axes.
    Vec3d positionAtTime(double t) const;
    // The unit geodetic vertical.
    Vec3d zenithAtTime(double t) const;
    // Rows: unit north, west and zenith.
    Mat3d horizonMatrixAtTime(double t) const;
    // (azimuth from north through east in (0, 2 pi], altitude) of an inertial direction.
    Vec2d horizontalCoordinates(const Vec3d& v, double t) const;

    // ---- the shared observer ----
    static std::shared_ptr<Location> current();
    static void setCurrent(std::shared_ptr<Location> location);
    static const char* changedNotification() { return "locationChanged"; }

    // Loads the saved observer and saves it again when the application resigns or ends.
    static void startup();
    // A Location.plist larger than kMaxSettingsBytes is not read: it is moved aside as a damaged one is.
    static void loadSettings();
    static void saveSettings();
    // The stored place is three values and a name of at most kMaxNameCharacters characters (under 1.5 KiB
    // as a binary property list, whatever the characters).
    static constexpr std::uintmax_t kMaxSettingsBytes = 8192;

    // Nothing when the bytes are not a property list holding all three fields with their types. A longer
    // name (an earlier version kept any) is cut to kMaxNameCharacters characters.
    static std::optional<SettingType> decodeSettings(const std::string& bytes);
    // Always within kMaxSettingsBytes: the name is cut as setName() cuts it (and left out should the file
    // still be too large), so what is written is read back.
    static std::string encodeSettings(const SettingType& settings);

private:
    Mat3d orientation(double t) const; // tilt * spin

    std::string name_;
    double namedLatitude_ = 0, namedLongitude_ = 0;
};

} // namespace orvella
