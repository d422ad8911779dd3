#include "astro/Location.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <numbers>

#include "astro/MagneticDeclination.h"
#include "astro/Rotator.h"
#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "foundation/PropertyList.h"
#include "foundation/Time.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kMaxLatitude = 1.5706963267948966;   // pi/2 - 0.0001: keeps the observer off the poles
constexpr double kMaxLongitude = 3.141492653589793;   // pi - 0.0001
constexpr double kBroadcastChord = 0.000156961230576; // about 1 km on the Earth

struct Shared {
    std::mutex lock;
    std::shared_ptr<Location> current;
    double lastLongitude = std::numeric_limits<double>::quiet_NaN();
    double lastLatitude = std::numeric_limits<double>::quiet_NaN();
    bool observing = false;
};

Shared& shared() {
    static Shared s;
    return s;
}

Vec3d unitVector(double lon, double lat) {
    return Vec3d(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
}

} // namespace

Location::Location() : parent(homePlanet()) {}

Location::Location(double lat, double lon, std::shared_ptr<AstroObject> p) : Location() {
    parent = std::move(p);
    setWithLongitude(lon, lat);
}

void Location::setWithLongitude(double lon, double lat) {
    if (!std::isfinite(lon) || !std::isfinite(lat)) {
        ORV_LOG_WARNING("Ignoring a place whose latitude or longitude is not a finite number");
        return;
    }
    latitude = std::clamp(lat, -kMaxLatitude, kMaxLatitude);
    longitude = std::clamp(lon, -kMaxLongitude, kMaxLongitude);

    bool broadcast = false;
    {
        Shared& s = shared();
        std::lock_guard guard(s.lock);
        if (s.current.get() == this) {
            if (std::isnan(s.lastLongitude)) {
                broadcast = true;
            } else {
                double chord = (unitVector(lon, lat) - unitVector(s.lastLongitude, s.lastLatitude)).length();
                broadcast = chord > kBroadcastChord;
            }
            if (broadcast) {
                s.lastLongitude = lon;
                s.lastLatitude = lat;
            }
        }
    }
    if (broadcast) NotificationCenter::shared().post(changedNotification());

    magneticDeclination =
        MagneticDeclination::magneticDeclinationAt(longitude, latitude, 0.0, julianDateNow());
}

GeoCoordinate Location::coordinate() const {
    return {latitude / kDegree, longitude / kDegree};
}

void Location::setCoordinate(const GeoCoordinate& c) {
    setWithLongitude(c.longitude * kDegree, c.latitude * kDegree);
}

void Location::update() {
    if (!useLocationManager) return;
    if (auto fix = LocationManager::shared().location())
        setWithLongitude(fix->longitude * kDegree, fix->latitude * kDegree);
}

bool Location::isValid() const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return false;
    if (useLocationManager && !LocationManager::shared().location()) return false;
    return !(latitude == 0 && longitude == 0);
}

std::string Location::description() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "(Location latitude = %.6lf deg longitude = %.6lf deg parent = %s mDec = %.4lf deg)",
                  latitude / kDegree, longitude / kDegree, parent ? parent->description().c_str() : "nil",
                  magneticDeclination / kDegree);
    return buf;
}

std::string Location::name() const {
    if (name_.empty()) return {};
    const double chord =
        (unitVector(longitude, latitude) - unitVector(namedLongitude_, namedLatitude_)).length();
    return chord > kBroadcastChord ? std::string() : name_;
}

std::string Location::limitedName(std::string name) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++characters > kMaxNameCharacters) {
            name.resize(i);
            break;
        }
    }
    return name;
}

void Location::setName(std::string name) {
    name_ = limitedName(std::move(name));
    namedLatitude_ = latitude;
    namedLongitude_ = longitude;
}

Mat3d Location::orientation(double t) const {
    std::shared_ptr<const Rotator> r = parent ? parent->rotator() : nullptr;
    if (!r) return Mat3d::identity();
    return r->tiltMatrixAtTime(t) * r->spinMatrixAtTime(t);
}

Vec3d Location::positionAtTime(double t) const {
    Vec3d n = unitVector(longitude, latitude);
    std::optional<Mat3d> shape = parent ? parent->shapeMatrix() : std::nullopt;
    if (!shape) return n;
    Vec3d u = (parent->surfaceMatrix() * n).normalized();
    return orientation(t) * (*shape) * u;
}

Vec3d Location::zenithAtTime(double t) const {
    return orientation(t) * unitVector(longitude, latitude).normalized();
}

Mat3d Location::horizonMatrixAtTime(double t) const {
    Vec3d z = zenithAtTime(t);
    std::optional<Mat3d> shape = parent ? parent->shapeMatrix() : std::nullopt;
    Vec3d pole = shape ? (orientation(t) * (*shape) * Vec3d(0, 0, 1)).normalized() : Vec3d(0, 0, 1);
    Vec3d north = pole.projectedOntoPlane(z).normalized();
    Vec3d west = z.cross(north);
    return Mat3d::withRows(north, west, z);
}

Vec2d Location::horizontalCoordinates(const Vec3d& v, double t) const {
    Vec3d h = horizonMatrixAtTime(t) * v;
    double altitude = std::atan2(h[2], std::sqrt(h[0] * h[0] + h[1] * h[1]));
    double a = std::atan2(h[1], h[0]);
    // From north through east in (0, 2 pi]: due north is 2 pi. Written per half-turn so that rounding
    // just east of north gives a tiny positive angle, never 0.
    double azimuth = a < 0 ? -a : 2 * std::numbers::pi - a;
    return Vec2d(azimuth, altitude);
}

// ---- the shared observer ----

std::shared_ptr<Location> Location::current() {
    Shared& s = shared();
    {
        std::lock_guard guard(s.lock);
        if (s.current) return s.current;
    }
    auto loc = std::make_shared<Location>();
    loc->setWithLongitude(0, 0);
    loc->useLocationManager = true;
    std::lock_guard guard(s.lock);
    if (!s.current) s.current = loc;
    return s.current;
}

void Location::setCurrent(std::shared_ptr<Location> location) {
    std::lock_guard guard(shared().lock);
    shared().current = std::move(location);
}

std::optional<Location::SettingType> Location::decodeSettings(const std::string& bytes) {
    auto v = parsePropertyList(bytes);
    if (!v || !v->isDict()) return std::nullopt;
    const Value* lat = v->find("latitude");
    const Value* lon = v->find("longitude");
    const Value* use = v->find("useLocationManager");
    if (!lat || !lat->asNumber() || !lon || !lon->asNumber() || !use || !use->asBool()) return std::nullopt;
    if (!std::isfinite(*lat->asNumber()) || !std::isfinite(*lon->asNumber())) return std::nullopt;
    SettingType settings{*lat->asNumber(), *lon->asNumber(), *use->asBool(), {}};
    // The name is optional: files without it (or with something else there) keep their place.
    if (const Value* name = v->find("name"); name && name->isString())
        settings.name = limitedName(*name->asString());
    return settings;
}

std::string Location::encodeSettings(const SettingType& s) {
    ValueDict dict{
        {"latitude", s.latitude}, {"longitude", s.longitude}, {"useLocationManager", s.useLocationManager}};
    if (!s.name.empty()) dict["name"] = Value(limitedName(s.name));
    std::string bytes = propertyListBinary(Value(dict));
    if (bytes.size() > kMaxSettingsBytes) {
        // Not reachable with a name of 256 characters; should it ever be, the place matters more.
        dict.erase("name");
        bytes = propertyListBinary(Value(std::move(dict)));
    }
    return bytes;
}

void Location::loadSettings() {
    const std::filesystem::path path = pathForDocumentsFile(kLocationFile);
    auto read = readFileUpTo(path, kMaxSettingsBytes);
    if (read.tooLarge)
        ORV_LOG_WARNING("Location.plist is larger than " + std::to_string(kMaxSettingsBytes) +
                        " bytes and was not read");
    else if (!read.bytes) {
        // No place stored yet is the first start, not a fault.
        if (std::filesystem::exists(path))
            ORV_LOG_WARNING("Couldn't load settings");
        else
            ORV_LOG_INFO("No place stored yet");
        return;
    }
    std::optional<SettingType> decoded = read.bytes ? decodeSettings(*read.bytes) : std::nullopt;
    if (!decoded) {
        // The place saved at quit would replace it: what could not be read is kept aside first.
        auto backup = moveAsideAsBackup(path);
        ORV_LOG_WARNING("Location.plist is damaged" +
                        (backup ? "; it was kept as " + backup->string() : std::string()) +
                        "; using latitude 0, longitude 0 and location services");
    }
    SettingType s = decoded.value_or(SettingType{0, 0, true, {}});
    auto loc = std::make_shared<Location>();
    loc->setWithLongitude(s.longitude, s.latitude);
    loc->useLocationManager = s.useLocationManager;
    if (!s.name.empty()) loc->setName(s.name);
    setCurrent(loc);
}

void Location::saveSettings() {
    auto loc = current();
    std::string bytes = encodeSettings({loc->latitude, loc->longitude, loc->useLocationManager, loc->name()});
    if (!writeFileAtomically(pathForDocumentsFile(kLocationFile), bytes, FileAccess::privateToUser))
        ORV_LOG_ERROR("Couldn't save Location settings");
}

void Location::startup() {
    loadSettings();
    Shared& s = shared();
    {
        std::lock_guard guard(s.lock);
        if (s.observing) return;
        s.observing = true;
    }
    // Observed for the whole run.
    auto save = [](const std::string&, const Value&) { saveSettings(); };
    NotificationCenter::shared().addObserver(applicationWillResignActive, save);
    NotificationCenter::shared().addObserver(applicationWillTerminate, save);
}

} // namespace orvella
