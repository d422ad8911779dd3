#pragma once
// The root of the sky object model: everything the sky view draws, the user taps, searches, lists,
// bookmarks or is notified about. It fixes the vocabulary that the renderer, the sky view, the
// schedulers and the screens use: names and search texts, the stable identifier and the lookup by
// identifier, the scene position at a Julian date, brightness, the horizon operations (altitude, rise,
// transit and set), list presentation, pictures, encyclopedia links and the object's screens.
//
// Units: scene positions in light-years (Sun at the origin, J2000 equatorial axes), angles in radians,
// times as Julian dates (UT), magnitudes smaller for brighter. The class supplies defaults; every kind of
// object derives from it. Objects are held by shared pointer (the engine keeps them as AstroObject).

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "astro/AstroObject.h"
#include "catalog/OctreeCamera.h"
#include "foundation/ObjectPlotPoint.h"
#include "foundation/Time.h"
#include "foundation/Vec.h"
#include "sky/ObjectScreens.h"

namespace orvella {

class Location;

// The kind of a horizon event. Any other value searches as setting.
enum class HorizonEventKind : std::uint8_t { rising = 0, transit = 1, setting = 2 };

using MetaData = std::map<std::string, std::any>;

class CelestialObject : public AstroObject {
public:
    CelestialObject() = default;
    ~CelestialObject() override = default;

    std::shared_ptr<CelestialObject> sharedCelestial() {
        return std::static_pointer_cast<CelestialObject>(shared_from_this());
    }

    // ---- free-form attachments (the deep-sky sprite table stores "sprite"), made on first read ----
    virtual MetaData& metaData();
    void setMetaData(MetaData data) { metaData() = std::move(data); }

    // ---- identity and names ----
    virtual std::string name() const { return {}; }
    virtual std::optional<std::string> otherNames() const { return std::nullopt; }
    // B-V colour index.
    virtual std::optional<double> bv() const { return std::nullopt; }
    // One line saying what kind of object this is.
    virtual std::optional<std::string> basicDescription() const { return std::nullopt; }
    virtual bool distanceIsMeaningful() const { return true; }
    // Stable identifier: s + star number, d + deep-sky number, c + constellation number, e + meteor
    // shower position, a moving object's record identifier. The base gives the empty text.
    std::optional<std::string> uniqueId() const override { return std::string(); }
    // "<CelestialObject name>".
    std::string description() const override;
    // The identifier with blanks and slashes made "_".
    std::string uniqueIdFilenameSafe() const;

    // ---- place ----
    // The current scene position.
    virtual Vec3d position() const { return Vec3d(); }
    // Depth extent, light-years.
    virtual double zDepth() const { return 0; }
    // The light source; a fixed object is its own.
    std::shared_ptr<const AstroObject> illuminator() const override { return nullptr; }
    // Camera distance when the 3D view pivots around the object.
    virtual double pivotDistance() const { return 0; }
    virtual std::vector<std::string> stringsToSearch() const;
    // The object's moons, or nothing.
    virtual std::vector<std::shared_ptr<CelestialObject>>* myMoons() { return nullptr; }
    // The camera's projection of `position`, pixels.
    virtual Vec2d screenPoint(const OctreeCamera& camera);
    // The summary-box lines seen from a viewpoint: "No details" and three empty lines.
    virtual std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint);
    virtual void updatePositionToTime(double /*t*/) {}
    Vec3d positionAtTime(double /*t*/) const override { return Vec3d(); }
    virtual void updateToTime(double /*t*/) {}
    // Apparent size for the screens; the base logs that the kind gives none.
    virtual std::string apparentDimensionsString() const;

    // ---- horizon (geometric altitude, no refraction) ----
    // altitudeAtTime(t) above -0.5 degree.
    virtual bool isUpAt(double t);
    // Altitude for that observer above 0. Not replaced; subclasses that replace isUpAt(t) bring this
    // one back with a using-declaration.
    bool isUpAt(const Location& location, double t);
    virtual double altitudeAtLocation(const Location& location, double t);
    // For Location::current().
    virtual double altitudeAtTime(double t);

    // ---- lists and search ----
    // Every blank- or tab-separated word of the text occurs in one of stringsToSearch, ignoring case and
    // diacritics.
    virtual bool matchesWithString(const std::string& text) const;
    virtual std::string tableText() const { return name(); }
    virtual std::string tableSubtext() const { return otherNames().value_or(""); }
    // In the planetarium mode only objects above the horizon are enabled rows.
    virtual bool tableEnabled();
    virtual bool visible() const { return true; }
    virtual ObjectTableCell tableCell();
    PicturePtr tableImage();
    // Radius used to frame the object in pictures, light-years.
    virtual double viewRadius() const { return 1; }
    // The same at the Julian date t (a comet's tails change with its distance from the Sun).
    virtual double viewRadiusAtTime(double /*t*/) const { return viewRadius(); }
    virtual PicturePtr renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                                   const Vec3d& up, double t);
    // renderImage moved closer, with the absent arguments taken from the sky view and the observer.
    PicturePtr snapshotImage(const Vec2d& sizeInPoints, std::optional<Vec3d> viewpoint = std::nullopt,
                             std::optional<Vec3d> up = std::nullopt, std::optional<double> t = std::nullopt);
    virtual PicturePtr categoryThumbnail() const { return nullptr; }
    // The bundle picture "images/thumb-<uniqueIdFilenameSafe>", or nothing.
    virtual PicturePtr bundleThumbnail() const;

    // ---- horizon events ----
    // Tangent of the geometric altitude.
    double hzAtTime(double t, const Location& location);
    // Tangent of the angle out of the meridian plane, positive to the west.
    double hxAtTime(double t, const Location& location);
    // The moment the object reaches the altitude (rising, setting) or crosses the meridian while up
    // (transit) between start and end, or kNoDate.
    double eventTime(HorizonEventKind kind, const Location& location, double altitude, double start,
                     double end);
    double riseTimeAtLocation(const Location& location, double start, double end);
    double setTimeAtLocation(const Location& location, double start, double end);
    double transitTimeAtLocation(const Location& location, double start, double end);
    double riseTimeAtLocation(const Location& location, double aboveAltitude, double start, double end);
    double setTimeAtLocation(const Location& location, double belowAltitude, double start, double end);

    // The geometric altitude of the centre at which almanacs time a rise or a set for this object seen
    // from the observer at t, radians: -34' (refraction at the horizon) for stars, planets and every
    // other point; the Sun and the Moon add their semi-diameters (the Sun -50'; the Moon its own for the
    // date; positions here are topocentric, so the Moon's parallax is already in its altitude).
    virtual double almanacHorizonAltitudeAtTime(const Location& location, double t);
    // Rise and set at that altitude between start and end, or kNoDate: what every rise/set display shows.
    double almanacRiseTimeAtLocation(const Location& location, double start, double end);
    double almanacSetTimeAtLocation(const Location& location, double start, double end);
    static constexpr double kHorizonRefraction = 34.0 / 60 * 0.017453292519943295;
    static constexpr double kSunSemiDiameter = 16.0 / 60 * 0.017453292519943295;

    // ---- track samples for charts and sighting lists ----
    // Azimuth (from north through east), geometric altitude and apparent magnitude seen by the observer.
    ObjectPlotPoint plotPointAtLocation(const Location& location, double t);
    // Samples every `step` days from start while before end (start always included).
    std::vector<ObjectPlotPoint> plotPointsAtLocation(const Location& location, double start, double end,
                                                      double step);

    // ---- brightness ----
    virtual double illuminatedFractionAtTime(double t, const Location& location);
    virtual double absoluteMagnitude() const;
    virtual double apparentMagnitudeFrom(const Vec3d& observer) const;
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) const override;

    // ---- encyclopedia ----
    virtual std::optional<std::map<std::string, std::string>> wikilinks() const {
        return std::map<std::string, std::string>();
    }
    // "http://<language>.<kWikipediaDomain>/wiki/<title>" for the interface language, or nothing.
    virtual std::optional<std::string> wikilink() const;
    static constexpr const char* kWikipediaDomain = "wikipedia.org";

    // ---- size and summary ----
    virtual double polarRadius() const { return 0; }
    virtual std::string summaryBoxTitle() const { return name(); }
    virtual double meanRadius() const { return 0; }
    virtual double maxRadius() const { return 0; }
    // summaryFieldsFromPosition of the sky view camera's position.
    std::vector<std::string> summaryFields();
    virtual bool isEclipsedAtTime(double /*t*/) { return false; }
    // Length of `position`.
    double distanceFromSun() { return position().length(); }
    // Weight when a tap hits several objects.
    virtual float selectionPriority(const OctreeCamera& /*camera*/) const { return 0; }

    // ---- screens ----
    virtual ScreenPtr detailsViewController() { return nullptr; }
    virtual ScreenPtr listViewController() { return nullptr; }

    // ---- lookup by identifier ----
    // The object an identifier names, or nothing; the first letter picks the source (see UniqueIdSources).
    static std::shared_ptr<CelestialObject> findByUniqueId(const std::optional<std::string>& id);

    // The lists the lookup reads, supplied by the modules that load them. Unset sources find nothing.
    struct UniqueIdSources {
        // c: the letter is shared. "c" followed by a decimal number in its plain form ("c0", "c12", no
        // sign, no leading zero) below the number of loaded constellations names that constellation;
        // every other "c" identifier names the first comet whose systematic name equals the rest.
        std::function<std::vector<std::shared_ptr<CelestialObject>>()> constellations;
        std::function<std::shared_ptr<CelestialObject>(const std::string&)> cometWithSystematicName;
        // d: the deep-sky object of that number.
        std::function<std::shared_ptr<CelestialObject>(std::int64_t)> deepSkyObject;
        // t: the satellite with that international designator.
        std::function<std::shared_ptr<CelestialObject>(const std::string&)> satelliteForCOSPAR;
        // m: the moons, compared by whole identifier.
        std::function<std::vector<std::shared_ptr<CelestialObject>>()> moons;
        // p: the planets; p1 is the first.
        std::function<std::vector<std::shared_ptr<CelestialObject>>()> planets;
        // a: the first asteroid whose record index (or, without one, number) equals n.
        std::function<std::shared_ptr<CelestialObject>(std::int64_t)> asteroidWithNumber;
        // e: the meteor showers; e0 is the first.
        std::function<std::vector<std::shared_ptr<CelestialObject>>()> meteorShowers;
    };
    static UniqueIdSources uniqueIdSources();
    static void setUniqueIdSources(UniqueIdSources sources);

    // The identifier's rest read as a whole signed decimal number fitting 64 bits, or nothing.
    static std::optional<std::int64_t> parseIdNumber(const std::string& text);

protected:
    // A picture of this object seen from `eye` with the given field, showing stars down to
    // `magnitudeRange` below the object's own magnitude there (6 when it has none). `subjectStar` and
    // `subjectScale`: the catalogue star whose sprite the picture enlarges, and by how much (none: -1).
    PicturePtr renderPictureFrom(const Vec3d& eye, const Vec3d& target, const Vec3d& up,
                                 const Vec2d& sizeInPoints, double fieldOfView, double t,
                                 double magnitudeRange, std::int64_t subjectStar = -1,
                                 double subjectScale = 1);
    // The observer's place in the scene: the parent body's position plus the observer's offset.
    static Vec3d observerPoint(const Location& location, double t);
    // For a picture: the unit direction from the object towards the viewpoint `offset` away, or, when the
    // viewpoint is on the object, one across the up direction.
    static Vec3d pictureDirection(const Vec3d& offset, const Vec3d& up);
    // For a picture looking along `forward`: the up direction, or another one when it is not finite or
    // runs along the line of sight.
    static Vec3d pictureUp(const Vec3d& up, const Vec3d& forward);

private:
    std::optional<MetaData> metaData_;
};

using CelestialObjectPtr = std::shared_ptr<CelestialObject>;

} // namespace orvella
