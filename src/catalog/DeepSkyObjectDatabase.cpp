#include "catalog/DeepSkyObjectDatabase.h"

#include <mutex>

#include "catalog/Cursor.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {
std::mutex gDsoLock;
std::shared_ptr<DeepSkyObjectDatabase> gDsoDatabase;
std::vector<std::string> gTextureNames;

const char* const kColumns = "select object_id, position_x, position_y, position_z,\n"
                             "object_category, object_type,\n"
                             "semi_major_x, semi_major_y, semi_major_z,\n"
                             "semi_minor_x, semi_minor_y, semi_minor_z,\n"
                             "lum_1ly, texture_code, valid_distance\n";
} // namespace

std::shared_ptr<DeepSkyObjectDatabase>
DeepSkyObjectDatabase::open(const std::string& path, std::optional<std::int64_t> requiredVersion) {
    std::shared_ptr<DeepSkyObjectDatabase> database(new DeepSkyObjectDatabase());
    if (!database->FixedObjectDatabase::open(path, requiredVersion)) return nullptr;
    return database;
}

std::shared_ptr<DeepSkyRecord> DeepSkyObjectDatabase::makeDeepSkyObject(const Row& row) const {
    auto object = factory_ ? factory_() : std::make_shared<DeepSkyRecord>();
    auto f = [&](int column) { return float(row.doubleAtColumn(column).value_or(0)); };
    object->index = row.int64AtColumn(0).value_or(0);
    object->position = Vec3d(row.doubleAtColumn(1).value_or(0), row.doubleAtColumn(2).value_or(0),
                             row.doubleAtColumn(3).value_or(0));
    object->dsoType = dsoTypeFromCategory(row.stringAtColumn(4).value_or(""));
    object->classification = row.stringAtColumn(5);
    object->semiMajorAxis = Vec3f(f(6), f(7), f(8));
    object->semiMinorAxis = Vec3f(f(9), f(10), f(11));
    object->radius_ = object->semiMajorAxis.length();
    object->luminosityAt1LightYear = row.doubleAtColumn(12).value_or(0);
    object->textureCode = row.int64AtColumn(13).value_or(0);
    object->validDistance = row.int64AtColumn(14).value_or(0) != 0;
    object->apparentLuminosity = object->luminosityAt1LightYear / object->position.lengthSquared();
    return object;
}

ObjectPtr DeepSkyObjectDatabase::reuseOrMake(const Row& row) {
    ObjectPtr cached = cachedObject(row.int64AtColumn(0).value_or(0));
    return cached ? cached : cacheObject(makeDeepSkyObject(row));
}

ObjectPtr DeepSkyObjectDatabase::getObject(std::int64_t id) {
    if (auto cached = cachedObject(id)) return cached;
    ObjectPtr made;
    forEachRow(std::string(kColumns) + "from objects\nwhere object_id is ?", {id}, [&](const Row& row) {
        if (!made) made = cacheObject(makeDeepSkyObject(row));
    });
    return made;
}

std::vector<ObjectPtr> DeepSkyObjectDatabase::getObjects(std::int64_t nodeId) {
    std::vector<ObjectPtr> result;
    forEachRow(std::string(kColumns) +
                   "from objects natural join tree_leaves\nwhere parent_id is ?\norder by lum_1ly desc",
               {nodeId}, [&](const Row& row) { result.push_back(reuseOrMake(row)); });
    return result;
}

std::vector<std::shared_ptr<DeepSkyRecord>>
DeepSkyObjectDatabase::getAllObjects(const std::optional<std::string>& search) {
    std::vector<std::shared_ptr<DeepSkyRecord>> result;
    auto each = [&](const Row& row) {
        result.push_back(std::static_pointer_cast<DeepSkyRecord>(reuseOrMake(row)));
    };
    if (search)
        forEachRow(std::string(kColumns) +
                       ", name\nfrom objects natural join catalog_names\nwhere name like ?\norder by v_mag",
                   {*search + " %"}, each);
    else
        forEachRow(std::string(kColumns) + "from objects order by v_mag", {}, each);
    return result;
}

std::shared_ptr<DeepSkyRecord>
DeepSkyObjectDatabase::findObjectWithCatalogName(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    auto cursor = db()->execute("select object_id from catalog_names where name is ?", {*name});
    if (!cursor) return nullptr;
    try {
        while (auto row = cursor->next())
            if (auto id = row->int64AtColumn(0)) return object(*id);
    } catch (const DatabaseError&) {
    }
    return nullptr;
}

std::vector<std::string> DeepSkyObjectDatabase::textureNames() {
    std::lock_guard guard(gDsoLock);
    return gTextureNames;
}

void DeepSkyObjectDatabase::clearTextureNames() {
    std::lock_guard guard(gDsoLock);
    gTextureNames.clear();
}

std::shared_ptr<DeepSkyObjectDatabase> deepSkyObjectDatabase() {
    std::lock_guard guard(gDsoLock);
    return gDsoDatabase;
}

void setDeepSkyObjectDatabase(std::shared_ptr<DeepSkyObjectDatabase> database) {
    std::lock_guard guard(gDsoLock);
    gDsoDatabase = std::move(database);
}

void loadDeepSkyObjects() {
    auto path = bundleResource("dso", "db");
    if (!path) {
        ORV_LOG_ERROR("Missing deep-sky catalogue dso.db");
        return;
    }
    auto database = DeepSkyObjectDatabase::open(path->string());
    setDeepSkyObjectDatabase(database);
    if (!database) return;
    auto cursor = database->db()->execute("select texture_name from textures order by texture_code");
    std::vector<std::string> names;
    try {
        while (auto row = cursor ? cursor->next() : std::nullopt)
            if (auto name = row->stringAtColumn(0)) names.push_back(*name);
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("Can't read the deep-sky texture names: " + e.text);
    }
    std::lock_guard guard(gDsoLock);
    gTextureNames.insert(gTextureNames.end(), names.begin(), names.end());
}

} // namespace orvella
