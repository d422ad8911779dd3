#pragma once
// One constellation figure: its Latin and translated names, its label point on the sky sphere, the four
// corners of its artwork picture, its stretch of the stick-figure line list and a few catalogue facts.
//
// The class also owns what every constellation shares: the loaded list (made from the current line
// style's figure file), the stick-figure vertices of that style, the line-style setting
// ("constellationLinesStyle" in the defaults), whether artwork pictures are available, and a small
// placement tool that steps through the figures and exports their placement as a property list.
//
// Label points, figure vertices, artwork corners and boundaries all lie on the sky sphere
// (kSkySphereRadius, 100 light-years), so that they line up for an observer at the origin.
//
// The list and the vertices are replaced as a whole by every load: at start-up on the set-up queue, then
// on the main thread when the user picks another style. Readers are the renderers on the main thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TextAttributes.h"
#include "foundation/Value.h"
#include "foundation/Vec.h"
#include "sky/CelestialObject.h"
#include "sky/ConstellationLineStyle.h"

namespace orvella {

class Constellation;
using ConstellationPtr = std::shared_ptr<Constellation>;

class Constellation : public CelestialObject {
public:
    // ---- stored fields ----
    std::optional<std::string> commonName; // Latin name
    double ra = 0, dec = 0;                // label point, radians
    double originalAspectRatio = 0;        // of the artwork picture; kept and exported only
    // Artwork corners in scene coordinates, around the picture: texture (0,0), (0,1), (1,1), (1,0).
    Vec3f v1, v2, v3, v4;
    std::map<std::string, std::string> names; // language code (and "default") to name
    std::optional<std::string> abbreviation;
    std::optional<std::string> genitive;
    std::optional<std::string> imageFileName; // artwork picture without ".png"
    float area = 0;                           // square degrees
    float magnitude = 0;                      // ranks the sky label
    std::int64_t linesOffset = 0, linesLength = 0;
    std::int64_t index = 0; // position in the loaded list
    Vec3d _position;        // label point on the sky sphere
    std::map<std::string, std::string> _wikilinks;

    Constellation() = default;
    // A constellation from a figure dictionary; nothing (with an error-level log line) when
    // "vertexCoordinates" is missing, is not a list of 12 numbers. Other keys default silently.
    static ConstellationPtr initWithConstellationDictionary(const Value& dictionary);

    // ---- CelestialObject ----
    // Latin name when the sky view asks for Latin names, else the translated one; "?" when absent.
    std::string name() const override;
    // The other one of the two names.
    std::optional<std::string> otherNames() const override;
    std::optional<std::string> basicDescription() const override;
    bool distanceIsMeaningful() const override { return false; }
    Vec3d position() const override { return _position; }
    Vec3d positionAtTime(double) const override { return _position; }
    std::vector<std::string> summaryFieldsFromPosition(const Vec3d& viewpoint) override;
    std::string tableSubtext() const override { return otherNames().value_or(""); }
    std::optional<std::map<std::string, std::string>> wikilinks() const override { return _wikilinks; }
    ScreenPtr detailsViewController() override;
    ScreenPtr listViewController() override;
    // "c" and the index.
    std::optional<std::string> uniqueId() const override;
    std::string description() const override { return "<Constellation " + name() + ">"; }
    PicturePtr bundleThumbnail() const override;
    PicturePtr categoryThumbnail() const override;

    // The name translated for the interface language, with the Latin name as the fallback.
    std::optional<std::string> translatedName() const;
    // The artwork picture, or the "constellations" picture without one; nothing when neither exists.
    virtual PicturePtr image() const;
    // The sky label: the name in upper case, one word per line.
    virtual AttributedString label() const;
    // The figure-dictionary form (without "names" and "area").
    Value dictionary() const;

    // ---- the loaded figures ----
    static std::vector<ConstellationPtr>& constellations();
    // The constellation with that position in the list, or nothing.
    static ConstellationPtr at(std::int64_t index);
    // The loaded constellation of that Latin name (as the boundary table gives it), or nothing.
    static ConstellationPtr withName(const std::string& latinName);
    // The constellation containing the scene direction (see ConstellationID), or nothing.
    static ConstellationPtr containing(const Vec3d& direction);
    // The constellation in which an object stands for an observer (scene position, light-years) at t.
    static ConstellationPtr containingObject(CelestialObject& object, const Vec3d& observer, double t);
    static std::vector<Value> constellationsArray();

    // ---- line styles and loading ----
    static ConstellationLineStyle linesStyle();
    static void setLinesStyle(ConstellationLineStyle style);
    // "constellationLinesStyle" from the defaults (absent or outside 0...3: style 0).
    static void loadSettings();
    static void saveSettings();
    // The figure file and then the vertex file of the current style.
    static void loadConstellations();
    // One figure file of the bundle (name without ".plist") into the list.
    static void loadConstellationsFromFile(const std::string& name);
    // The same from a file path.
    static void loadConstellationsFromPath(const std::filesystem::path& path);
    // The vertex file at the path into the line vertices; a missing or damaged file gives none (logged).
    static void loadLineVerticesFromPath(const std::filesystem::path& path);
    // loadSettings, loadConstellations, saveSettings on every will-resign-active, initTextures.
    static void setup();

    static std::int32_t constellationLinesVertexCount();
    // The points as (x, y, z, 1); the lines renderer moves them into its buffer and empties the list.
    static std::vector<Vec4f>& lineVertices();
    static std::int64_t lineVertexCount();
    // Set by every load; the lines renderer clears it once it has made its buffer.
    static bool lineVertexBufferNeedsRebuild();
    static void setLineVertexBufferNeedsRebuild(bool value);

    // ---- artwork ----
    // Artwork is available when the bundle holds "constellationArt/Andromeda.png".
    static void initTextures();
    static bool haveTextures();
    static void setHaveTextures(bool value);
    // Where the artwork pictures are loaded from.
    static std::filesystem::path imageBundle();

    // ---- placement tool ----
    static std::int64_t constellationBeingPlaced();
    static void setConstellationBeingPlaced(std::int64_t index);
    static bool placingConstellation();
    static void setPlacingConstellation(bool value);
    // Steps forward or back around the list; with no constellations loaded they stay at 0.
    static void nextConstellationImageForPlacement();
    static void previousConstellationImageForPlacement();
    // constellationsArray as a binary property list.
    static std::string emailData();
    // Writes emailData to "constellations_<style word>.plist" in the documents folder (never read back).
    static void saveConstellations();

    // Registers the "c" identifiers and forgets everything loaded (tests).
    static void registerUniqueIds();
    static void reset();
};

} // namespace orvella
