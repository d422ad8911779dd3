#pragma once
// A galaxy, star cluster or nebula of the built-in deep-sky catalogue (dso.db). The object is its
// catalogue record (DeepSkyRecord: position, brightness, kind, outline axes) and a FixedObject; names,
// designations and encyclopedia titles are read from the catalogue when asked for, with small
// parameterised queries. The catalogue makes DeepSkyObject objects itself (the factory installed by
// loadObjects) and caches them, so one object id always gives one object.
//
// Without an open catalogue every query answers nothing: no names, empty lists, no objects.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogObject.h"
#include "catalog/Connection.h"
#include "catalog/Row.h"
#include "sky/FixedObject.h"

namespace orvella {

class DeepSkyObject;
using DeepSkyObjectPtr = std::shared_ptr<DeepSkyObject>;

class DeepSkyObject : public DeepSkyRecord, public FixedObject {
public:
    // 10^1.2: three magnitudes, the label bonus of deep-sky objects.
    static constexpr double labelLuminosityMultiplier = 15.848931924611133;

    DeepSkyObject();

    // A picture name; the catalogue leaves it absent.
    std::optional<std::string> imageFilename;

    // The catalogue fields as the screens name them.
    float _radius() const { return radius_; }
    std::int64_t texture_code() const { return textureCode; }
    bool valid_distance() const { return validDistance; }

    using FixedObject::apparentLuminosity;
    using FixedObject::luminosityAt1LightYear;
    using FixedObject::metaData;
    using FixedObject::position;

    // ---- the catalogue ----
    // Opens the built-in catalogue with DeepSkyObject objects and registers the "d" identifiers.
    static void loadObjects();
    // Sets an open catalogue up the same way (tests open the fixture).
    static void useDatabase();
    // The whole catalogue (or the objects of the catalogue filter of the settings), brightest first.
    static std::vector<DeepSkyObjectPtr> all();
    static std::vector<DeepSkyObjectPtr> all(const std::optional<std::string>& filter);
    static DeepSkyObjectPtr findObjectWithObjectId(std::int64_t id);
    static DeepSkyObjectPtr objectAtIndex(std::int64_t id) { return findObjectWithObjectId(id); }
    // The object one of whose designations equals the text ("M 31"), or nothing.
    static DeepSkyObjectPtr findObjectWithCatalogName(const std::optional<std::string>& name);
    static DeepSkyObjectPtr objectWithCatalogName(const std::string& name) {
        return findObjectWithCatalogName(name);
    }
    // Objects whose common name, translation (ignoring case), search name or designation equals the
    // text, or (fuzzy) begins with it; at most 100, brightest first, each once.
    static std::vector<DeepSkyObjectPtr> searchFor(const std::string& text, bool fuzzy);
    static std::vector<DeepSkyObjectPtr> searchForString(const std::string& text, bool fuzzy);
    static std::vector<std::string> texture_names();
    // DSOType to the symbol picture of the renderer.
    static const std::map<DSOType, std::string>& symbolTextureNames();

    // ---- CelestialObject ----
    float radius() const override { return radius_; }
    // English (language prefix "en") or translated name; empty text without one.
    std::string name() const override;
    std::optional<std::string> otherNames() const override;
    std::optional<std::string> basicDescription() const override;
    bool distanceIsMeaningful() const override { return validDistance; }
    double pivotDistance() const override { return 5.0 * semiMajorAxis.length(); }
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint) override;
    std::string apparentDimensionsString() const override;
    bool matchesWithString(const std::string& text) const override;
    std::string tableText() const override;
    std::string tableSubtext() const override { return basicDescription().value_or(""); }
    std::optional<std::string> wikilink() const override;
    float selectionPriority(const OctreeCamera& camera) const override;
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    PicturePtr categoryThumbnail() const override;
    // "d" and the object id.
    std::optional<std::string> uniqueId() const override;
    std::string description() const override { return "<DeepSkyObject " + name() + ">"; }

    std::string label() const { return tableText(); }
    float diameter() const { return 2.0f * semiMajorAxis.length(); }

    // ---- screens and names ----
    // "m = +4.36    M = -21.01" seen from the viewpoint.
    virtual std::string magnitudesLine(const Vec3d& viewpoint) const;
    virtual std::string distanceLine(const Vec3d& viewpoint) const;
    // name, then otherNamesArray, then catalogNames.
    virtual std::vector<std::string> searchStrings() const;
    // The title under which screens show `classification`.
    virtual std::string classificationDescription() const;
    virtual std::optional<std::string> englishName() const;
    virtual std::optional<std::string> translatedName() const;
    virtual std::vector<std::string> otherNamesArray() const;
    // Designations, highest priority first.
    virtual std::vector<std::string> catalogNames() const;

private:
    bool lookup(const std::string& sql, const SqlParams& extra,
                const std::function<void(const Row&)>& each) const;
    std::optional<std::string> firstText(const std::string& sql, const SqlParams& extra = {}) const;
    std::vector<std::string> allTexts(const std::string& sql) const;
};

} // namespace orvella
