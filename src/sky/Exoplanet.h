#pragma once
// A planet of another star from the exoplanet catalogue (the feed "exoplanets.db", with a built-in
// copy): a fixed object at its host system's position with the catalogue's orbit and size values.
// Values the catalogue does not know are NaN.
//
// The exoplanet feed hands its rows to the object model through FeedObjectModel::replaceExoplanets;
// ExoplanetFeedModel is the object model's side of that hand-off, and Exoplanet::array() the list it
// fills (announced as "exoplanetDataDidChange" by the feed).
//
// Page links: the two catalogue pages are always https addresses, percent-encoded. A stored address is
// upgraded from http and has characters that may not appear in an address encoded; a planet without
// one gets the address of its page built from its catalogue name.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalog/feeds/ExoplanetRecord.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Value.h"
#include "sky/FixedObject.h"

namespace orvella {

class Exoplanet;
using ExoplanetPtr = std::shared_ptr<Exoplanet>;

class Exoplanet : public FixedObject {
public:
    std::string commonName;
    std::string detectionMethod;
    std::string discoveryDate;
    std::string exoplanetDataExplorerLink;
    std::string exoplanetEncyclopediaLink;
    std::optional<std::string> properName;
    double eccentricity = 0;
    double inclination_deg = 0;
    double mass_m_J = 0;
    double msini_m_J = 0;
    double orbitalPeriod_d = 0;
    double periastronTime_JD = 0;
    double radius_r_J = 0;
    double semiMajorAxis_au = 0;
    double temperature = 0;
    bool distanceKnown = false;

    Exoplanet() = default;
    // From a dictionary: "name" (text) and "position" (at least three numbers) are required; the numbers
    // are decimal texts parsed whole (anything else is NaN).
    static ExoplanetPtr initWithDictionary(const Value& dictionary);
    // From a row of the catalogue, with the page links made https and percent-encoded.
    static ExoplanetPtr fromRecord(const ExoplanetRecord& record);

    // ---- the list ----
    static std::vector<ExoplanetPtr> array();
    static std::vector<ExoplanetPtr> exoplanets() { return array(); }
    static void setArray(std::vector<ExoplanetPtr> exoplanets);
    // Installs the feed hand-off (keeping the model that serves the moving objects) and loads the
    // documents or built-in copy of the catalogue through the exoplanet feed.
    static void loadExoplanets();

    // ---- CelestialObject ----
    std::string name() const override { return properName.value_or(commonName); }
    bool distanceIsMeaningful() const override { return distanceKnown; }
    double pivotDistance() const override { return 10; }
    std::vector<std::string> stringsToSearch() const override { return names(); }
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint) override;
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    PicturePtr categoryThumbnail() const override;
    std::string description() const override { return "<Exoplanet " + name() + ">"; }

    // [properName, commonName], or [commonName] without a proper name.
    virtual std::vector<std::string> names() const;

    // ---- page links ----
    // The address with "http://" made "https://" and every byte that may not stand in an address
    // percent-encoded (escapes already present are kept).
    static std::string secureLink(const std::string& address);
    // The encyclopedia's and the archive's page of a planet by its catalogue name.
    static std::string encyclopediaLinkForName(const std::string& name);
    static std::string archiveLinkForName(const std::string& name);
    // Every byte but A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string percentEncoded(const std::string& text);
};

// The object model's side of the feed hand-off: exoplanet rows become Exoplanet objects; the moving
// objects go on to the model it wraps.
class ExoplanetFeedModel : public FeedObjectModel {
public:
    explicit ExoplanetFeedModel(std::shared_ptr<FeedObjectModel> movingObjects);

    FeedObjectList movingObjectsFromFile(const AsteroidsFile& file) override;
    FeedObjectList movingObjectsFromData(const std::string& bytes) override;
    void replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) override;
    std::optional<RecordFault> recordFault(const Value& record, MovingObjectKind kind,
                                           const std::set<std::string>& earlierIds) const override;
    std::optional<std::string> builtInBodyName(const std::string& id, MovingObjectKind kind) const override;
    std::vector<std::string> neededBodies(MovingObjectKind kind) const override;
    std::optional<Value> neededBodyRecord(const std::string& id) const override;
    void replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) override;
    // Exoplanet objects, made on whichever thread reads the feed.
    std::shared_ptr<FeedExoplanets> exoplanetsFromRecords(std::vector<ExoplanetRecord> exoplanets) override;
    void replaceMadeExoplanets(std::shared_ptr<FeedExoplanets> made) override;

    const std::shared_ptr<FeedObjectModel>& movingObjects() const { return movingObjects_; }

private:
    std::shared_ptr<FeedObjectModel> movingObjects_;
};

} // namespace orvella
