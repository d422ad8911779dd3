#include "sky/DeepSkyObject.h"

#include <cmath>
#include <mutex>
#include <set>

#include "catalog/Cursor.h"
#include "catalog/DSOSprite.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "catalog/ObjectLookup.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/NumberFormatter.h"
#include "platform/Settings.h"
#include "platform/Translate.h"
#include "sky/AppImage.h"
#include "sky/SearchText.h"

namespace orvella {

namespace {

std::string languagePrefix() {
    return Translate::translateLanguage().substr(0, 2);
}

bool startsWith(const std::optional<std::string>& text, const char* prefix) {
    return text && text->rfind(prefix, 0) == 0;
}

// The adjective of a galaxy's Hubble class, or nothing.
std::optional<std::string> galaxyAdjective(const std::optional<std::string>& classification) {
    if (startsWith(classification, "SB")) return "Barred Spiral";
    if (startsWith(classification, "S0")) return "Lenticular";
    if (startsWith(classification, "S")) return "Spiral";
    if (startsWith(classification, "E")) return "Elliptical";
    if (startsWith(classification, "I")) return "Irregular";
    return std::nullopt;
}

DeepSkyObjectPtr asObject(const std::shared_ptr<CatalogObject>& record) {
    return std::dynamic_pointer_cast<DeepSkyObject>(record);
}

// Every name an object is searched by, in one column that ignores case, with an index, kept for the
// connection's life in its temporary schema. A prefix pattern ("M 3%") then walks the index instead of
// every row of four joined tables.
constexpr const char* kNameIndexSql[] = {
    "create temp table if not exists dso_search_names (object_id integer, name text collate nocase)",
    "delete from temp.dso_search_names",
    "insert into temp.dso_search_names (object_id, name)\n"
    "select object_id, common_name from common_names where common_name is not null\n"
    "union all select object_id, translation from translations where translation is not null\n"
    "union all select object_id, search_name from catalog_names where search_name is not null\n"
    "union all select object_id, name from catalog_names where name is not null",
    "create index if not exists temp.dso_search_names_name on dso_search_names (name collate nocase)",
};

// Prefix search ("like", which ignores ASCII case like the name column) through the name index.
constexpr const char* kFuzzySearchSql = "select object_id from objects\n"
                                        "where object_id in (select object_id from temp.dso_search_names\n"
                                        "                    where name like ?)\n"
                                        "order by v_mag, object_id\n"
                                        "limit 100";

// Whole-name search: the common name, catalogue name and search name as written, a translation in any
// case; each through its table's own index.
constexpr const char* kExactSearchSql =
    "select object_id from objects\n"
    "where object_id in (select object_id from common_names where common_name = ?\n"
    "                    union select object_id from translations where translation = ? collate nocase\n"
    "                    union select object_id from catalog_names where search_name = ?\n"
    "                    union select object_id from catalog_names where name = ?)\n"
    "order by v_mag, object_id\n"
    "limit 100";

std::mutex gNameIndexLock;
const void* gIndexedDatabase = nullptr;

// Builds the name index once for the catalogue's connection.
void ensureNameIndex(DeepSkyObjectDatabase& database) {
    std::lock_guard guard(gNameIndexLock);
    if (gIndexedDatabase == database.db().get()) return;
    auto cursor = database.db()->cursor();
    for (const char* sql : kNameIndexSql)
        cursor->executescript(sql);
    gIndexedDatabase = database.db().get();
}

std::vector<DeepSkyObjectPtr> runSearch(const std::string& text, bool fuzzy) {
    std::vector<DeepSkyObjectPtr> found;
    auto db = deepSkyObjectDatabase();
    if (!db || !db->db()) return found;
    std::vector<std::int64_t> ids;
    try {
        auto cursor = db->db()->cursor();
        if (fuzzy) {
            ensureNameIndex(*db);
            cursor->execute(kFuzzySearchSql, {Value(text + "%")});
        } else {
            cursor->execute(kExactSearchSql, {Value(text), Value(text), Value(text), Value(text)});
        }
        while (auto row = cursor->next())
            if (auto id = row->int64AtColumn(0)) ids.push_back(*id);
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("Deep-sky search failed: " + e.text);
        return found;
    }
    std::set<DeepSkyObject*> seen;
    for (std::int64_t id : ids)
        if (auto object = asObject(db->getObject(id)); object && seen.insert(object.get()).second)
            found.push_back(object);
    return found;
}

} // namespace

DeepSkyObject::DeepSkyObject() : DeepSkyRecord(), FixedObject(static_cast<CatalogObject&>(*this)) {}

// ---- the catalogue ----

void DeepSkyObject::loadObjects() {
    loadDeepSkyObjects();
    useDatabase();
}

void DeepSkyObject::useDatabase() {
    if (auto db = deepSkyObjectDatabase()) db->setFactory([] { return std::make_shared<DeepSkyObject>(); });
    auto sources = CelestialObject::uniqueIdSources();
    sources.deepSkyObject = [](std::int64_t id) -> CelestialObjectPtr { return findObjectWithObjectId(id); };
    CelestialObject::setUniqueIdSources(std::move(sources));
}

std::vector<DeepSkyObjectPtr> DeepSkyObject::all() {
    return all(filterCatalog);
}

std::vector<DeepSkyObjectPtr> DeepSkyObject::all(const std::optional<std::string>& filter) {
    std::vector<DeepSkyObjectPtr> result;
    auto db = deepSkyObjectDatabase();
    if (!db) return result;
    for (const auto& record : db->getAllObjects(filter))
        if (auto object = asObject(record)) result.push_back(object);
    return result;
}

DeepSkyObjectPtr DeepSkyObject::findObjectWithObjectId(std::int64_t id) {
    auto db = deepSkyObjectDatabase();
    return db ? asObject(db->getObject(id)) : nullptr;
}

DeepSkyObjectPtr DeepSkyObject::findObjectWithCatalogName(const std::optional<std::string>& name) {
    auto db = deepSkyObjectDatabase();
    if (!name || !db) return nullptr;
    return asObject(db->findObjectWithCatalogName(name));
}

std::vector<DeepSkyObjectPtr> DeepSkyObject::searchFor(const std::string& text, bool fuzzy) {
    return runSearch(text, fuzzy);
}

std::vector<DeepSkyObjectPtr> DeepSkyObject::searchForString(const std::string& text, bool fuzzy) {
    return runSearch(text, fuzzy);
}

std::vector<std::string> DeepSkyObject::texture_names() {
    return DeepSkyObjectDatabase::textureNames();
}

const std::map<DSOType, std::string>& DeepSkyObject::symbolTextureNames() {
    static const std::map<DSOType, std::string> names = {
        {DSOType::globularCluster, "globularClusterSymbolTexture.png"},
        {DSOType::openCluster, "openClusterSymbolTexture.png"},
        {DSOType::openClusterAndNebula, "nebulaSymbolTexture.png"},
        {DSOType::planetaryNebula, "planetaryNebulaSymbolTexture.png"},
        {DSOType::galaxy, "galaxySymbolTexture.png"},
        {DSOType::nebula, "nebulaSymbolTexture.png"},
        {DSOType::darkNebula, "darkNebulaSymbolTexture.png"},
    };
    return names;
}

// ---- queries ----

bool DeepSkyObject::lookup(const std::string& sql, const SqlParams& extra,
                           const std::function<void(const Row&)>& each) const {
    return lookupObjectRows(deepSkyObjectDatabase().get(), index, sql, extra, each, "Deep-sky");
}

std::optional<std::string> DeepSkyObject::firstText(const std::string& sql, const SqlParams& extra) const {
    return lookupObjectText(deepSkyObjectDatabase().get(), index, sql, extra, "Deep-sky");
}

std::vector<std::string> DeepSkyObject::allTexts(const std::string& sql) const {
    std::vector<std::string> texts;
    lookup(sql, {}, [&](const Row& row) {
        if (auto text = row.stringAtColumn(0)) texts.push_back(*text);
    });
    return texts;
}

std::optional<std::string> DeepSkyObject::englishName() const {
    return firstText("select common_name from common_names where object_id is ? and preferred_name is 1");
}

std::optional<std::string> DeepSkyObject::translatedName() const {
    return firstText("select translation from translations where object_id is ? and language is ?",
                     {Value(languagePrefix())});
}

std::vector<std::string> DeepSkyObject::otherNamesArray() const {
    return allTexts("select common_name from common_names where object_id is ? and preferred_name is 0");
}

std::vector<std::string> DeepSkyObject::catalogNames() const {
    return allTexts("select name from catalog_names where object_id is ? order by priority desc");
}

// ---- CelestialObject ----

std::string DeepSkyObject::name() const {
    auto chosen = languagePrefix() == "en" ? englishName() : translatedName();
    return chosen.value_or("");
}

std::optional<std::string> DeepSkyObject::otherNames() const {
    std::vector<std::string> names = otherNamesArray();
    std::vector<std::string> designations = catalogNames();
    names.insert(names.end(), designations.begin(), designations.end());
    return joinStrings(names, ", ");
}

std::optional<std::string> DeepSkyObject::basicDescription() const {
    switch (dsoType) {
    case DSOType::globularCluster:
        return localizedString("Globular Cluster");
    case DSOType::openCluster:
        return localizedString("Open Cluster");
    case DSOType::openClusterAndNebula:
        return localizedString("Open Cluster") + " / " + localizedString("Nebula");
    case DSOType::planetaryNebula:
        return localizedString("Planetary nebula");
    case DSOType::galaxy: {
        auto adjective = galaxyAdjective(classification);
        if (!adjective) return std::string();
        return localizedString(*adjective) + " " + localizedString("Galaxy");
    }
    case DSOType::nebula:
        return localizedString("Nebula");
    case DSOType::darkNebula:
        return localizedString("Dark nebula");
    }
    return std::string();
}

std::string DeepSkyObject::classificationDescription() const {
    switch (dsoType) {
    case DSOType::globularCluster:
        return localizedString("Shapley-Sawyer");
    case DSOType::openCluster:
        return localizedString("Trumpler Class");
    case DSOType::planetaryNebula:
        return localizedString("Morphology");
    case DSOType::galaxy:
        return localizedString("Hubble Class");
    case DSOType::openClusterAndNebula:
    case DSOType::nebula:
    case DSOType::darkNebula:
        return localizedString("Class");
    }
    return localizedString("Class");
}

PicturePtr DeepSkyObject::categoryThumbnail() const {
    const MetaData& data = catalogRecord().metaData;
    if (auto it = data.find("sprite"); it != data.end()) {
        if (const auto* sprite = std::any_cast<std::shared_ptr<DSOSprite>>(&it->second); sprite && *sprite) {
            if (auto path = (*sprite)->imagePath()) {
                auto picture = std::make_shared<Picture>();
                picture->name = (*sprite)->filename.value_or("");
                picture->path = path->string();
                return picture;
            }
        }
    }
    switch (dsoType) {
    case DSOType::globularCluster:
        return applicationImage("globularClusterThumb");
    case DSOType::openCluster:
        return applicationImage("openClusterThumb");
    case DSOType::openClusterAndNebula:
        return applicationImage("clusterNebulaThumb");
    case DSOType::planetaryNebula:
        return applicationImage("planetary_nebula_thumb");
    case DSOType::nebula:
        return applicationImage("nebulaThumb");
    case DSOType::darkNebula:
        return applicationImage("dark_nebula_thumb");
    case DSOType::galaxy:
        break;
    }
    if (startsWith(classification, "SB")) return applicationImage("barred_spiral_galaxy_thumb");
    if (startsWith(classification, "S0")) return applicationImage("lenticular_galaxy_thumb");
    if (startsWith(classification, "E")) return applicationImage("elliptical_galaxy_thumb");
    if (startsWith(classification, "I")) return applicationImage("irregular_galaxy_thumb");
    return applicationImage("spiral_galaxy_thumb");
}

std::vector<std::string> DeepSkyObject::summaryFieldsFromPosition(const Vec3d& viewpoint) {
    return {joinStrings(catalogNames(), ", "), raDecString(_position() - viewpoint),
            magnitudesLine(viewpoint), distanceLine(viewpoint)};
}

std::string DeepSkyObject::magnitudesLine(const Vec3d& viewpoint) const {
    double m = -2.5 * std::log10(luminosityAt1LightYear() / (_position() - viewpoint).lengthSquared());
    double absolute = -2.5 * std::log10(luminosityAt1LightYear() / kTenParsecsSquared);
    return "m = " + signedMagnitudeString(m) + "    M = " + signedMagnitudeString(absolute);
}

std::string DeepSkyObject::distanceLine(const Vec3d& viewpoint) const {
    if (!validDistance) return localizedString("Distance") + ": ?";
    return localizedString("Distance") + ": " +
           DescribeUnits::distance((_position() - viewpoint).length(), 4);
}

std::string DeepSkyObject::apparentDimensionsString() const {
    double distance = _position().length();
    auto angle = [distance](const Vec3f& axis) {
        return angleString(2 * std::atan(double(axis.length()) / distance), 3).value_or("");
    };
    return angle(semiMajorAxis) + " × " + angle(semiMinorAxis);
}

std::vector<std::string> DeepSkyObject::searchStrings() const {
    std::vector<std::string> strings{name()};
    for (auto list : {otherNamesArray(), catalogNames()})
        strings.insert(strings.end(), list.begin(), list.end());
    return strings;
}

bool DeepSkyObject::matchesWithString(const std::string& text) const {
    std::string needle = foldForSearch(text);
    for (const std::string& s : searchStrings())
        if (foldForSearch(s).find(needle) != std::string::npos) return true;
    return false;
}

std::string DeepSkyObject::tableText() const {
    auto chosen = languagePrefix() == "en" ? englishName() : translatedName();
    if (chosen && !chosen->empty()) return *chosen;
    std::vector<std::string> designations = catalogNames();
    return designations.empty() ? std::string() : designations.front();
}

std::optional<std::string> DeepSkyObject::wikilink() const {
    std::string language = languagePrefix();
    std::optional<std::string> title;
    lookup("select title from wikilinks where object_id is ? and language is ?", {Value(language)},
           [&](const Row& row) {
               if (!title) title = row.stringAtColumn(0);
           });
    if (!title) {
        // Most objects simply have no page: not an error.
        ORV_LOG_INFO("Couldn't find wikilink for object_id=" + std::to_string(index) +
                     ", language=" + language);
        return std::nullopt;
    }
    return "http://" + language + "." + kWikipediaDomain + "/wiki/" + *title;
}

float DeepSkyObject::selectionPriority(const OctreeCamera& camera) const {
    double d2 = (_position() - camera.eye()).lengthSquared();
    double m = -2.5 * std::log10(luminosityAt1LightYear() / d2);
    return float(std::pow(10.0, (m - 3.0) / -2.5));
}

ScreenPtr DeepSkyObject::detailsViewController() {
    return ObjectScreens::detailsScreen("deepSky", sharedCelestial());
}

ScreenPtr DeepSkyObject::listViewController() {
    auto objects = all();
    return ObjectScreens::listScreen("deepSky",
                                     std::vector<CelestialObjectPtr>(objects.begin(), objects.end()));
}

std::optional<std::string> DeepSkyObject::uniqueId() const {
    return "d" + std::to_string(index);
}

} // namespace orvella
