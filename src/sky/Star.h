#pragma once
// One star of the built-in catalogue (stars.db). The object holds only what the renderer needs on every
// frame (the catalogue record: number, position, brightness, colour, radius, spectral class, B-V); its
// names, designations, temperature and encyclopedia titles are read from the catalogue when asked for,
// with small parameterised queries. Star 0 is the Sun.
//
// The catalogue makes Star objects itself (the factory installed when it opens), so one number always
// gives one object, whether it came from the octree walk, a lookup or a search.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/CatalogObject.h"
#include "catalog/Connection.h"
#include "catalog/Row.h"
#include "foundation/TextAttributes.h"
#include "sky/FixedObject.h"

namespace orvella {

class Star;
using StarPtr = std::shared_ptr<Star>;

// Stars ordered by catalogue number (a search result: no duplicates).
struct StarByIndex {
    bool operator()(const StarPtr& a, const StarPtr& b) const;
};
using StarSet = std::set<StarPtr, StarByIndex>;

class Star : public StarRecord, public FixedObject {
public:
    // One solar radius and one kilometre in light-years.
    static constexpr double kSolarRadiusLy = 7.35355480230925e-8;
    static constexpr double kKilometreLy = 1.0570008340246156e-13;

    Star();

    // The catalogue fields as the screens name them.
    std::int32_t starIndex() const { return std::int32_t(index); }
    double _bv() const { return StarRecord::bv; }
    float _radius() const { return radius_; }
    bool _distanceIsMeaningful() const { return StarRecord::distanceIsMeaningful; }

    // The catalogue record and FixedObject name the same values; the object model's accessors win.
    using FixedObject::apparentLuminosity;
    using FixedObject::luminosityAt1LightYear;
    using FixedObject::metaData;
    using FixedObject::position;

    // ---- identity ----
    // "s" and the number; the Sun is "s0".
    std::optional<std::string> uniqueId() const override;
    // "<Star name>".
    std::string description() const override;

    // ---- the catalogue ----
    // Opens the catalogue (an extended one in the documents folder first, else the built-in one) and sets
    // the object model up on it: Star objects, the Sun, the lookup by identifier.
    static void loadStars();
    // The same with "stars.db" of a folder; false when it does not open.
    static bool loadStarsFrom(const std::filesystem::path& folder);
    // Closes the catalogue; the Sun is no longer registered.
    static void unloadStars();
    // What runs when a star catalogue has opened.
    static void catalogueOpened();
    // Observes language changes and clears the label cache.
    static void setup();
    // Drops every cached star label ("starLabel." keys of the shared cache).
    static void localize();
    // The star with that number, or nothing.
    static StarPtr getObject(std::int64_t number);
    static StarPtr getSun();
    // Rows of the catalogue's objects table; 0 without a catalogue.
    static std::int64_t count();

    // ---- CelestialObject ----
    std::string name() const override;
    // Never absent.
    std::optional<std::string> otherNames() const override;
    std::optional<double> bv() const override { return StarRecord::bv; }
    // Colour word and luminosity class ("Yellow Main Sequence Star"); nothing without a spectral class.
    std::optional<std::string> basicDescription() const override;
    bool distanceIsMeaningful() const override { return StarRecord::distanceIsMeaningful; }
    // -50' for the Sun (refraction and its semi-diameter), -34' for every other star.
    double almanacHorizonAltitudeAtTime(const Location& location, double t) override;
    double zDepth() const override;
    double pivotDistance() const override { return 30; }
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint) override;
    std::string apparentDimensionsString() const override;
    std::string tableText() const override { return name(); }
    std::string tableSubtext() const override;
    ObjectTableCell tableCell() override;
    double viewRadius() const override { return radius_; }
    double absoluteMagnitude() const override;
    double apparentMagnitudeFrom(const Vec3d& observer) const override;
    double apparentMagnitudeAtTime(const Vec3d& observer, double t) const override;
    std::optional<std::map<std::string, std::string>> wikilinks() const override;
    double meanRadius() const override;
    double maxRadius() const override;
    // The star's flux seen from the camera.
    float selectionPriority(const OctreeCamera& camera) const override;
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    float radius() const override { return radius_; }
    // A star with a known radius is framed by its disc; one without (most of the catalogue) has nothing
    // to frame and is pictured as the sky shows it from the viewpoint: its sprite at its own magnitude.
    PicturePtr renderImage(bool moveCloser, const Vec2d& sizeInPoints, const Vec3d& viewpoint,
                           const Vec3d& up, double t) override;

    // ---- physical values for the screens (not a number without a meaningful distance) ----
    double radiusKm() const;
    double radiusSolarRadii() const;
    // Surface temperature in kelvin; not a number when the catalogue has none.
    double temperature() const;
    // The luminosity class of the spectral class ("III"), "V" when it cannot be read, nothing without one.
    std::optional<std::string> luminosityClassRoman() const;

    // ---- names and designations ----
    std::optional<std::string> localizedName() const;
    std::vector<std::string> commonNames() const;
    std::vector<std::string> names() const;
    std::vector<std::string> otherCatalogs() const;
    std::optional<std::string> bayerName() const;
    std::optional<std::string> flamsteedName() const;
    std::optional<std::string> genitive() const;
    std::optional<std::string> fullBayer() const;
    std::optional<std::string> fullFlamsteed() const;
    std::optional<std::string> gliese() const;
    std::optional<std::string> hd() const;
    std::optional<std::string> hipparcos() const;
    std::optional<std::string> fullHipparcos() const;
    std::string detailName() const;

    // ---- sky label ----
    std::optional<AttributedString> label() const;
    // The label from the shared cache ("starLabel.<number>"), made on a miss; nothing for a star without one.
    std::optional<AttributedString> cachedLabel() const;

    // ---- search (any thread) ----
    // By "hip", "hd" or "gj" and a number, else by words of the names.
    static StarSet searchWithString(const std::string& text);
    // Stars that carry every word, the last as a prefix.
    static StarSet searchWithTerms(const std::vector<std::string>& words);
    static StarSet searchWithHipparcos(const std::string& text);
    static StarSet searchWithHd(const std::string& text);
    // Gliese designations beginning with the text.
    static StarSet searchWithGliese(const std::string& text);
    // Stars 0 to 999 in number order.
    static std::vector<StarPtr> sample();
    // The star to select for a tap at (x, y) pixels within the radius, down to the limiting magnitude.
    static StarPtr starAtScreenPoint(const OctreeCamera& camera, double x, double y, double radius,
                                     double limitingMagnitude);

private:
    // Runs a read-only statement with the star's number as first parameter; false when there is no
    // catalogue or the statement fails.
    bool lookup(const std::string& sql, const SqlParams& extra,
                const std::function<void(const Row&)>& each) const;
    std::optional<std::string> lookupText(const std::string& sql) const;
    std::optional<std::string> preferredCommonName() const;
    static StarSet numberSearch(const std::string& sql, const SqlParams& params);
};

} // namespace orvella
