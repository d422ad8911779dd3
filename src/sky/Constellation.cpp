#include "sky/Constellation.h"

#include <cmath>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Locale.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/PropertyList.h"
#include "foundation/ValueConversion.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "sky/AppImage.h"
#include "sky/ConstellationID.h"
#include "sky/SkySphere.h"
#include "sky/SkyViewState.h"
#include "sky/VertexFile.h"

namespace orvella {

namespace {

const char* const kStyleKey = "constellationLinesStyle";
const char* const kArtFolder = "constellationArt";

struct SharedState {
    std::vector<ConstellationPtr> constellations;
    ConstellationLineStyle linesStyle = ConstellationLineStyle::vintor;
    std::int32_t vertexCountInFile = 0;
    std::vector<Vec4f> lineVertices;
    std::int64_t lineVertexCount = 0;
    bool bufferNeedsRebuild = true;
    bool haveTextures = false;
    std::int64_t beingPlaced = 0;
    bool placing = false;
    ObserverToken resignObserver;
};

SharedState& state() {
    static SharedState shared;
    return shared;
}

std::map<std::string, std::string> stringTable(const Value* value) {
    std::map<std::string, std::string> table;
    if (!value || !value->dict()) return table;
    for (const auto& [key, item] : *value->dict()) {
        auto text = item.asString();
        if (!text) return {};
        table[key] = *text;
    }
    return table;
}

std::string textOr(const Value& dict, const char* key, const std::string& fallback) {
    const Value* v = dict.find(key);
    return v && v->isString() ? *v->asString() : fallback;
}

std::string upperCaseInCurrentLocale(const std::string& text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    u.toUpper(icu::Locale(currentLocaleIdentifier().c_str()));
    std::string out;
    u.toUTF8String(out);
    return out;
}

Value stringTableValue(const std::map<std::string, std::string>& table) {
    ValueDict dict;
    for (const auto& [k, v] : table)
        dict[k] = Value(v);
    return Value(dict);
}

} // namespace

// ---- construction ----

ConstellationPtr Constellation::initWithConstellationDictionary(const Value& d) {
    auto c = std::make_shared<Constellation>();
    c->commonName = textOr(d, "name", "");
    c->names = stringTable(d.find("names"));
    auto doubleAt = [&d](const char* key) {
        const Value* v = d.find(key);
        return v ? doubleFromAny(*v).value_or(0.0) : 0.0;
    };
    c->ra = doubleAt("ra");
    c->dec = doubleAt("dec");
    c->_position =
        Vec3d(std::cos(c->dec) * std::cos(c->ra), std::cos(c->dec) * std::sin(c->ra), std::sin(c->dec)) *
        kSkySphereRadius;
    c->imageFileName = textOr(d, "imageFileName", "");
    if (const Value* v = d.find("originalAspectRatio"); v && v->isNumber())
        c->originalAspectRatio = *v->asNumber();

    const Value* corners = d.find("vertexCoordinates");
    bool numbers = corners && corners->list();
    if (numbers)
        for (const Value& n : *corners->list())
            numbers = numbers && n.isNumber();
    if (!numbers) {
        ORV_LOG_ERROR("vertexCoordinates isn't [Float]");
        return nullptr;
    }
    if (corners->list()->size() != 12) {
        ORV_LOG_ERROR("vertexCoordinates.count isn't 12");
        return nullptr;
    }
    const ValueList& xyz = *corners->list();
    Vec3f* targets[] = {&c->v1, &c->v2, &c->v3, &c->v4};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            (*targets[k])[i] = float(*xyz[std::size_t(3 * k + i)].asNumber());

    auto floatAt = [&d](const char* key) {
        const Value* v = d.find(key);
        return v ? floatFromAny(*v).value_or(0.0f) : 0.0f;
    };
    c->magnitude = floatAt("magnitude");
    if (const Value* v = d.find("linesOffset"); v && v->isInt()) c->linesOffset = *v->asInt();
    if (const Value* v = d.find("linesLength"); v && v->isInt()) c->linesLength = *v->asInt();
    c->abbreviation = textOr(d, "abbreviation", "");
    c->genitive = textOr(d, "genitive", "");
    c->area = floatAt("area");
    c->_wikilinks = stringTable(d.find("wikilinks"));
    return c;
}

// ---- names and presentation ----

std::optional<std::string> Constellation::translatedName() const {
    return Translate::usingDictionary(StringTable(names.begin(), names.end()), commonName);
}

std::string Constellation::name() const {
    auto chosen = SkyViewState::currentLatinConstellationNames() ? commonName : translatedName();
    return chosen.value_or("?");
}

std::optional<std::string> Constellation::otherNames() const {
    return SkyViewState::currentLatinConstellationNames() ? translatedName() : commonName;
}

std::optional<std::string> Constellation::basicDescription() const {
    return localizedString("Constellation");
}

std::vector<std::string> Constellation::summaryFieldsFromPosition(const Vec3d&) {
    return {otherNames().value_or(""), "", "", ""};
}

ScreenPtr Constellation::detailsViewController() {
    return ObjectScreens::detailsScreen("constellation", sharedCelestial());
}

ScreenPtr Constellation::listViewController() {
    std::vector<CelestialObjectPtr> all(constellations().begin(), constellations().end());
    return ObjectScreens::listScreen("constellation", all);
}

std::optional<std::string> Constellation::uniqueId() const {
    return "c" + std::to_string(index);
}

PicturePtr Constellation::image() const {
    // (A figure file that names no artwork leaves the name empty.)
    if (imageFileName && !imageFileName->empty()) return bundlePicture(kArtFolder, *imageFileName);
    auto picture = applicationImage("constellations");
    return picture->path ? picture : nullptr;
}

PicturePtr Constellation::bundleThumbnail() const {
    // The list screens scale the artwork to at least 96 points on its longer side.
    return image();
}

PicturePtr Constellation::categoryThumbnail() const {
    return applicationImage("constellations");
}

AttributedString Constellation::label() const {
    std::string text = name();
    for (char& ch : text)
        if (ch == ' ') ch = '\n';
    return AttributedString(upperCaseInCurrentLocale(text), Styles::constellationLabelStyle());
}

Value Constellation::dictionary() const {
    ValueDict d;
    d["name"] = Value(commonName.value_or(""));
    d["ra"] = Value(ra);
    d["dec"] = Value(dec);
    d["originalAspectRatio"] = Value(originalAspectRatio);
    ValueList corners(12);
    const Vec3f* points[] = {&v1, &v2, &v3, &v4};
    for (std::size_t k = 0; k < 12; ++k)
        corners[k].storage = double((*points[k / 3])[int(k % 3)]);
    d["vertexCoordinates"] = Value(std::move(corners));
    d["magnitude"] = Value(double(magnitude));
    d["linesOffset"] = Value(linesOffset);
    d["linesLength"] = Value(linesLength);
    d["wikilinks"] = stringTableValue(_wikilinks);
    if (abbreviation) d["abbreviation"] = Value(*abbreviation);
    if (genitive) d["genitive"] = Value(*genitive);
    if (imageFileName) d["imageFileName"] = Value(*imageFileName);
    return Value(d);
}

// ---- the loaded figures ----

std::vector<ConstellationPtr>& Constellation::constellations() {
    return state().constellations;
}

ConstellationPtr Constellation::at(std::int64_t i) {
    auto& list = constellations();
    if (i < 0 || i >= std::int64_t(list.size())) return nullptr;
    return list[std::size_t(i)];
}

ConstellationPtr Constellation::withName(const std::string& latinName) {
    for (const auto& c : constellations())
        if (c->commonName == latinName) return c;
    return nullptr;
}

ConstellationPtr Constellation::containing(const Vec3d& direction) {
    auto name = ConstellationID::constellationAt(direction[0], direction[1], direction[2]);
    return name ? withName(*name) : nullptr;
}

ConstellationPtr Constellation::containingObject(CelestialObject& object, const Vec3d& observer, double t) {
    Vec3d direction = object.positionAtTime(t) - observer;
    if (direction.lengthSquared() == 0) return nullptr;
    return containing(direction);
}

std::vector<Value> Constellation::constellationsArray() {
    std::vector<Value> out;
    for (const auto& c : constellations())
        out.push_back(c->dictionary());
    return out;
}

// ---- line styles and loading ----

ConstellationLineStyle Constellation::linesStyle() {
    return state().linesStyle;
}

void Constellation::setLinesStyle(ConstellationLineStyle style) {
    state().linesStyle = style;
}

void Constellation::loadSettings() {
    auto stored = UserDefaults::standard().integerValue(kStyleKey);
    state().linesStyle = constellationLineStyleOrDefault(stored.value_or(0));
    ORV_LOG_INFO("Loaded settings");
}

void Constellation::saveSettings() {
    UserDefaults::standard().set(kStyleKey, Value(std::int64_t(state().linesStyle)));
    ORV_LOG_INFO("Saved settings");
}

void Constellation::loadConstellations() {
    ConstellationLineStyle style = linesStyle();
    loadConstellationsFromFile(figureFileName(style));
    auto vertices = bundleResource(vertexFileName(style), "bin");
    if (!vertices) {
        ORV_LOG_ERROR("Couldn't find " + vertexFileName(style) + ".bin");
        loadLineVerticesFromPath({});
        return;
    }
    loadLineVerticesFromPath(*vertices);
}

void Constellation::loadConstellationsFromFile(const std::string& name) {
    auto path = bundleResource(name, "plist");
    if (!path) {
        ORV_LOG_ERROR("Couldn't find " + name + ".plist");
        return;
    }
    loadConstellationsFromPath(*path);
}

void Constellation::loadConstellationsFromPath(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) {
        ORV_LOG_ERROR("Couldn't read " + path.string());
        return;
    }
    auto plist = parsePropertyList(*bytes);
    if (!plist) {
        ORV_LOG_ERROR("Couldn't parse " + path.string() + " as a property list");
        return;
    }
    std::vector<ConstellationPtr> loaded;
    if (const ValueList* elements = plist->list()) {
        for (const Value& element : *elements) {
            if (!element.isDict()) continue;
            auto c = initWithConstellationDictionary(element);
            if (!c) continue;
            c->index = std::int64_t(loaded.size());
            loaded.push_back(std::move(c));
        }
    }
    state().constellations = std::move(loaded);
}

void Constellation::loadLineVerticesFromPath(const std::filesystem::path& path) {
    SharedState& s = state();
    s.vertexCountInFile = 0;
    s.lineVertices.clear();
    if (!path.empty()) {
        try {
            VertexFile file = VertexFile::read(path);
            s.vertexCountInFile = file.count;
            s.lineVertices = file.homogeneousPoints();
        } catch (const VertexFileError& e) {
            ORV_LOG_ERROR(e.what());
        }
    }
    s.lineVertexCount = std::int64_t(s.lineVertices.size());
    s.bufferNeedsRebuild = true;
}

void Constellation::setup() {
    loadSettings();
    loadConstellations();
    state().resignObserver = ObserverToken(NotificationCenter::shared().addObserver(
        applicationWillResignActive,
        [](const std::string&, const Value&) { Constellation::saveSettings(); }));
    initTextures();
    registerUniqueIds();
}

std::int32_t Constellation::constellationLinesVertexCount() {
    return state().vertexCountInFile;
}

std::vector<Vec4f>& Constellation::lineVertices() {
    return state().lineVertices;
}

std::int64_t Constellation::lineVertexCount() {
    return state().lineVertexCount;
}

bool Constellation::lineVertexBufferNeedsRebuild() {
    return state().bufferNeedsRebuild;
}

void Constellation::setLineVertexBufferNeedsRebuild(bool value) {
    state().bufferNeedsRebuild = value;
}

// ---- artwork ----

void Constellation::initTextures() {
    state().haveTextures = bundleResource(std::string(kArtFolder) + "/Andromeda", "png").has_value();
}

bool Constellation::haveTextures() {
    return state().haveTextures;
}

void Constellation::setHaveTextures(bool value) {
    state().haveTextures = value;
}

std::filesystem::path Constellation::imageBundle() {
    return resourcesDirectory() / kArtFolder;
}

// ---- placement tool ----

std::int64_t Constellation::constellationBeingPlaced() {
    return state().beingPlaced;
}

void Constellation::setConstellationBeingPlaced(std::int64_t i) {
    state().beingPlaced = i;
}

bool Constellation::placingConstellation() {
    return state().placing;
}

void Constellation::setPlacingConstellation(bool value) {
    state().placing = value;
}

void Constellation::nextConstellationImageForPlacement() {
    SharedState& s = state();
    auto n = std::int64_t(s.constellations.size());
    s.beingPlaced = n > 0 ? ((s.beingPlaced + 1) % n + n) % n : 0;
    s.placing = false;
}

void Constellation::previousConstellationImageForPlacement() {
    SharedState& s = state();
    auto n = std::int64_t(s.constellations.size());
    s.beingPlaced = n > 0 ? ((s.beingPlaced + n - 1) % n + n) % n : 0;
    s.placing = false;
}

std::string Constellation::emailData() {
    std::vector<Value> array = constellationsArray();
    return propertyListBinary(Value(ValueList(array.begin(), array.end())));
}

void Constellation::saveConstellations() {
    std::string name = kPlacedConstellationsPrefix + styleWord(linesStyle()) + kPlacedConstellationsSuffix;
    std::filesystem::path path;
    try {
        path = pathForDocumentsFile(name);
    } catch (const std::exception&) {
        return;
    }
    if (!writeFileAtomically(path, emailData(), FileAccess::privateToUser))
        ORV_LOG_ERROR("Couldn't write " + path.string());
}

// ---- identifiers ----

void Constellation::registerUniqueIds() {
    auto sources = CelestialObject::uniqueIdSources();
    sources.constellations = [] {
        const auto& list = constellations();
        return std::vector<CelestialObjectPtr>(list.begin(), list.end());
    };
    CelestialObject::setUniqueIdSources(std::move(sources));
}

void Constellation::reset() {
    SharedState& s = state();
    s.constellations.clear();
    s.linesStyle = ConstellationLineStyle::vintor;
    s.vertexCountInFile = 0;
    s.lineVertices.clear();
    s.lineVertexCount = 0;
    s.bufferNeedsRebuild = true;
    s.haveTextures = false;
    s.beingPlaced = 0;
    s.placing = false;
    s.resignObserver = ObserverToken();
}

} // namespace orvella
