#pragma once
// Every body whose place changes with time: the Sun's planets, their moons, comets, asteroids and
// artificial satellites. Each is built from one moving-object record and carries the models that place
// (an orbit behind a spline), turn (a rotator) and brighten it (a brightness calculator). The five global
// lists own the objects; the bulk update places them all once per frame.
//
// Units: scene positions in light-years (Sun at the origin, J2000 equatorial axes), orbits in AU relative
// to the parent body, angles in radians, times Julian dates (UT).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "astro/BrightnessCalculator.h"
#include "astro/Orbit.h"
#include "astro/Rotator.h"
#include "foundation/Mat.h"
#include "foundation/Time.h"
#include "foundation/Value.h"
#include "sky/CelestialObject.h"
#include "sky/LunarPhase.h"
#include "sky/MetalModel.h"
#include "sky/MovingObjectCodable.h"

namespace orvella {

class MovingObject;
using MovingObjectPtr = std::shared_ptr<MovingObject>;
using MovingObjectList = std::vector<MovingObjectPtr>;

// A failure of loading a moving-object file: "Incorrect version", "No objects or satellites present",
// "URL is nil". Read and decoding errors pass through as their own exceptions.
class OrvellaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body whose umbra holds another, and the vector from its centre to the umbra's apex (ly).
struct EclipserInfo {
    MovingObjectPtr object;
    Vec3d v_umbra;
    // "EclipserInfo, object = <name>, v_umbra = <vector>".
    std::string description() const;
};

class MovingObject : public CelestialObject {
public:
    static constexpr double kLightYearsPerAU = 1.581250740982066e-5;
    static constexpr double kLightYearsPerKm = 1.0570008340246156e-13;

    MovingObject() = default;
    // The bodies of the list being made that a record may name as its orbit's parent: the earlier records
    // of that list, by identifier (nullptr for any other identifier).
    using EarlierBodies = std::function<std::shared_ptr<CelestialObject>(const std::string& id)>;
    // The object a record describes, or nothing: no "names" (silently), no usable orbit ("Couldn't load
    // orbit" is logged). An orbit without a parent goes around the Sun (an element set around the home
    // planet); one that names its parent needs a body that stays for the whole run (builtInParent()) or
    // an earlier record of the same list (`earlier`): any other, the object itself or the object it
    // replaces included, makes no object.
    static MovingObjectPtr fromCodable(const MovingObjectCodable& record);
    // The same, quietly: why there is no object goes to `fault`. Without `pairEclipses` the object is not
    // entered in its parent's eclipsers (an object made only to be looked at).
    static MovingObjectPtr fromCodable(const MovingObjectCodable& record, std::string* fault,
                                       bool pairEclipses = true, const EarlierBodies& earlier = {});
    // Why a record makes no whole object, or nothing: impossible values (recordFault()), no names or
    // identifier, no orbit that can be made (a parent that is not a known body included), or an orbit
    // without a finite position at its epoch and, but for an Earth satellite's element set, at the present
    // moment and across the span of drawn dates.
    static std::optional<std::string> wholeObjectFault(const MovingObjectCodable& record,
                                                       const EarlierBodies& earlier = {});
    // What a record makes: the whole object, not yet entered in its parent's eclipsers, or why not.
    enum class Unmade { none, impossibleValues, noNames, noOrbit, noPosition };
    struct MadeObject {
        MovingObjectPtr object;
        Unmade unmade = Unmade::none;
        std::string fault;
    };
    static MadeObject wholeObject(const MovingObjectCodable& record, const EarlierBodies& earlier = {});

    // The body of that identifier among those that stay for the whole run whatever a feed says: the Sun,
    // the planets and the Moon in use; nullptr for any other. Safe on any thread.
    static std::shared_ptr<CelestialObject> builtInParent(const std::string& id);
    // The name of the built-in body whose identity a record of a feed would take with this identifier, or
    // nothing: the Sun and the planets (also under another spelling the look-up by identifier takes to
    // them, as "p03"), and, outside the moons list (`inMoonsList` false), every moon loaded this run. Safe
    // on any thread.
    static std::optional<std::string> builtInBodyNamed(const std::string& id, bool inMoonsList);
    // The record the Moon in use was made from, when it came from a file read by loadMoons(); the moons
    // feed stores it in place of whatever an answer holds for the Moon. Safe on any thread.
    static std::optional<Value> moonRecord();

    // ---- stored fields ----
    // The three the per-frame update reads and writes, kept together in one cache line (they take 56
    // bytes; unaligned they straddle two lines in three objects out of four).
    alignas(64) Vec3d _position;
    std::shared_ptr<Orbit> orbit;
    std::weak_ptr<CelestialObject> parent;
    std::shared_ptr<BrightnessCalculator> _brightnessCalculator;
    std::optional<std::map<std::string, std::string>> _wikilinks;
    std::shared_ptr<const AstroObject> _illuminator;
    std::optional<std::map<std::string, std::string>> names;
    std::optional<std::vector<std::string>> alternateNames;
    Vec3f color = Vec3f(1.0f, 1.0f, 1.0f);
    std::optional<std::string> classification;
    std::optional<std::vector<std::string>> discoverers;
    std::optional<DiscoveryDateComponents> discoveryDateComponents;
    std::shared_ptr<Rotator> _rotator;
    std::optional<Vec3d> _radii;
    Mat4d modelMatrix; // identity
    std::optional<Mat3d> _shapeMatrix;
    // The 3D model; absent when the record's model gives none or no renderer installed its factory.
    std::shared_ptr<MetalModel> metalModel;
    std::string id;
    std::string systematicName;
    std::set<std::string> keywords;
    double luminosity = 0;
    std::optional<DataStruct> data;
    double modelRenderingMagnitudeBonus = 0;
    double labelRenderingMagnitudeBonus = 1;

    const std::shared_ptr<BrightnessCalculator>& brightnessCalculator() const {
        return _brightnessCalculator;
    }
    bool hasKeyword(const std::string& word) const { return keywords.count(word) > 0; }
    std::vector<std::string>& eclipserIds();
    const std::vector<std::string>& eclipserIds() const;
    std::vector<std::shared_ptr<CelestialObject>>* myMoons() override;

    // ---- views of the data block ----
    std::int64_t index() const;
    std::optional<double> bv() const override;
    std::shared_ptr<Orbit> meanOrbit() const;
    // The thumbnail name made safe for a file name; nothing when the data has none (or nothing is left).
    std::optional<std::string> thumbnailImageName() const;
    std::optional<std::string> symbol() const;

    // ---- identity and names ----
    std::optional<std::string> uniqueId() const override { return id; }
    // The name for the interface language, then its first two letters, then "default"; "?" without one.
    std::string name() const override;
    // The entry "default" of the names, or "?".
    std::string untranslatedName() const;
    std::string description() const override;

    // ---- presentation ----
    std::vector<std::string> stringsToSearch() const override;
    std::string tableText() const override { return name(); }
    std::string tableSubtext() const override { return systematicName; }
    std::string summaryBoxTitle() const override;
    std::optional<std::string> otherNames() const override;
    // "Comet", "Planetoid", "Planet", "Moon" or "Satellite" (translated) by the first keyword found.
    std::optional<std::string> basicDescription() const override;
    // "m = %6.2f    H = %6.2f"; stores the brightness in `luminosity`.
    std::string magnitudeSummaryLine(const Vec3d& observer);
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& camera) override;
    // The discovery date in the current locale, with the parts the data gives.
    std::optional<std::string> discoveryDateString() const;
    double pivotDistance() const override;
    float selectionPriority(const OctreeCamera& camera) const override;
    PicturePtr categoryThumbnail() const override;
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    // The Moon's phase, seen from the home planet.
    std::string phaseNameAtTime(double t);
    double ageAtTime(double t);
    PrincipalPhase phaseNearestToTime(double t);

    // ---- satellites ----
    std::optional<std::vector<std::string>> nations() const;
    std::vector<std::string> designations() const;
    std::vector<std::string> disciplines() const;
    std::vector<std::string> crew() const;
    // "yyyy-MM-dd" read in en_US; nothing when absent or unreadable.
    std::optional<Date> launchDate() const;
    std::string launchSite() const;
    std::string launchVehicle() const;
    std::optional<std::string> satelliteDescription() const;
    std::optional<std::string> cospar() const;
    static const DateFormatter& launchDateFormatter();

    // ---- place ----
    Vec3d position() const override { return _position; }
    std::shared_ptr<const AstroObject> illuminator() const override { return _illuminator; }
    std::shared_ptr<const Rotator> rotator() const override { return _rotator; }
    std::optional<Mat3d> shapeMatrix() const override { return _shapeMatrix; }
    std::optional<Vec3d> radii() const override { return _radii; }
    // Recursively up the parent chain; the result is stored.
    Vec3d positionAtTime(double t) const override;
    // From the parent's current position (no recursion).
    void updatePositionToTime(double t) override;
    // The parent first (recursively), then the place, then the orientation.
    void updateToTime(double t) override;
    void updateMeridianToTime(double t);
    Vec3d orbitalPositionAtTime(double t) const override;
    Vec3d orbitalVelocityAtTime(double t) const override;
    double meanRadius() const override;
    double equatorialRadius() const;
    double maxRadius() const override;
    double polarRadius() const override;
    // The bounding radius of the body's 3D model at the sky view's date; 0 without a model.
    double viewRadius() const override;
    double viewRadiusAtTime(double t) const override;
    double zDepth() const override { return viewRadius(); }
    // A body with a model is pictured from ten bounding radii with 0.24 rad across the picture's shorter
    // side (10 degrees from 10,000 km when its radius is 0), stars to magnitude 2, no labels, within the
    // renderer's time budget; a body without a model as any sky object. The move-closer flag is implied.
    PicturePtr renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                           const Vec3d& up, double t) override;
    double absoluteMagnitude() const override;
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) const override;
    double apparentMagnitudeFrom(const Vec3d& observer) const override;
    using CelestialObject::isUpAt;
    bool isUpAt(double t) override;
    // The Moon: -34' less its semi-diameter seen from the observer at t (its parallax is in the
    // topocentric altitude itself); every other body -34' for its centre.
    double almanacHorizonAltitudeAtTime(const Location& location, double t) override;
    // Ecliptic longitude of the Sun seen from the body, in (-pi, pi].
    double solarLongitudeAtTime(double t);
    ObjectPlotPoint plotPointAtTime(double t);
    // The visible passes between t0 and t1 that climb above 10 degrees: runs of samples (one a minute
    // while searching, one every six seconds in a pass) brighter than magnitude 15, above the horizon
    // and with the Sun at or below -0.5 degree.
    std::vector<std::vector<ObjectPlotPoint>> plotPointsFromTime(double t0, double t1);

    // ---- eclipses, illumination, colour ----
    void addEclipsePairsWithEclipserIds(const std::optional<std::vector<std::string>>& ids);
    std::optional<EclipserInfo> eclipserInfoAtTime(double t) const;
    std::shared_ptr<AstroObject> eclipserAtTime(double t) const override;
    bool isEclipsedAtTime(double t) override { return eclipserInfoAtTime(t).has_value(); }
    double illuminatedFractionAtTime(double t, const Location& location) override;
    double illuminatedFractionFrom(const Vec3d& observer, double t) const override;
    double solarElongationFromObject(AstroObject& observer, double t);
    // Longitude, latitude (radians) and distance (ly) of another object over this body from t0 to t1
    // in steps; a step that is not positive gives no samples.
    std::vector<Vec3d> groundTrack(AstroObject& object, double t0, double t1, double step);
    // RGB of a B-V colour index; indices outside the table are clamped to its ends.
    static Vec3f colorFromBV(float bv);

    std::optional<std::map<std::string, std::string>> wikilinks() const override { return _wikilinks; }

    // ---- the global lists ----
    static MovingObjectList& planets();
    static MovingObjectList& asteroids();
    static MovingObjectList& moons();
    static MovingObjectList& comets();
    static MovingObjectList& satellites();
    static MovingObjectPtr& homePlanet();
    static MovingObjectPtr& moon();
    // Places every object of the five lists from its parent's current position: planets, asteroids,
    // moons, comets, satellites.
    static void updateAllToTime(double t);
    // The moment of the last updateAllToTime; NaN before the first.
    static double placedTime();
    // The home planet's tilt at B1875.0, inverted: the frame of the constellation boundaries.
    static const Mat3d& inverseBoundaryEpochMatrix();
    // The first satellite whose COSPAR designation matches, compared in normalizedCOSPAR form.
    static MovingObjectPtr satelliteForCOSPAR(const std::string& cospar);
    // An international designator in one form: upper case, no hyphens or blanks, four-digit year
    // ("1998-067A", "1998-067-A" and "98067A" all give "1998067A").
    static std::string normalizedCOSPAR(const std::string& designator);

    // ---- loading ----
    // One object per record, in order, leaving out the records that make no whole object
    // (wholeObjectFault()) and every record after the first whole one of an identifier (each logged once
    // per file).
    static MovingObjectList
    movingObjectsFromFile(std::int64_t version,
                          const std::optional<std::vector<MovingObjectCodable>>& objects,
                          const std::optional<std::vector<MovingObjectCodable>>& satellites);
    // Throws OrvellaError ("URL is nil" for no path), a read failure or a decoding error.
    static MovingObjectList loadMovingObjectsWithUrl(const std::optional<std::filesystem::path>& path);
    static MovingObjectList loadMovingObjectsWithData(const std::string& bytes);
    // The same, the error kept in `error` instead of thrown (nothing returned then).
    static std::optional<MovingObjectList>
    loadMovingObjectsWithUrl(const std::optional<std::filesystem::path>& path, std::string* error);
    static std::optional<MovingObjectList> loadMovingObjectsWithData(const std::string& bytes,
                                                                     std::string* error);
    // The built-in asteroid file; on failure the error is logged and the list stays as it was.
    static void loadAsteroids();
    // The built-in planet file; fatal when it cannot be loaded or has no home planet "p3".
    static void loadPlanets();
    // The moons file; on failure the error is logged and the lists stay as they were.
    static void loadMoons();
    // Makes the lists reachable through the look-up by identifier and the engine's registry, and installs
    // the feeds' view of the object model.
    static void registerWithObjectModel();
    // Replaces the moons list and the Moon ("m301", else the first moon).
    static void replaceMoons(MovingObjectList list);
    // Empties every list and global (tests).
    static void resetAll();
    // Compares computed positions and magnitudes with the built-in "tests" resource and logs the
    // differences.
    static void test();

    // The identifiers of the home planet, of the Moon and of the Sun.
    static constexpr const char* kHomePlanetId = "p3";
    static constexpr const char* kMoonId = "m301";
    static constexpr const char* kSunId = "s0";

private:
    std::vector<std::string> satelliteSummaryFields(const Vec3d& camera);
    std::optional<std::vector<std::string>> eclipserIds_;
    std::optional<std::vector<std::shared_ptr<CelestialObject>>> myMoons_;
};

} // namespace orvella
