#include "catalog/StarDatabase.h"

#include <cmath>
#include <mutex>

#include "catalog/Cursor.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {
// The Sun sits at the origin: its brightness from the Sun is taken at one astronomical unit in light-years.
constexpr double kAstronomicalUnitLy = 1.581250740982066e-05;

std::mutex gStarLock;
std::shared_ptr<StarDatabase> gStarDatabase;
std::function<void()> gOpenedHook;
} // namespace

const char* const StarDatabase::kStarColumns =
    "select object_id, position_x, position_y, position_z, valid_dist, abs_mag, bv_color, color_r, color_g, "
    "color_b, radius, spectral_type, lum_1ly\n";

std::shared_ptr<StarDatabase> StarDatabase::open(const std::string& path,
                                                 std::optional<std::int64_t> requiredVersion) {
    std::shared_ptr<StarDatabase> database(new StarDatabase());
    if (!database->FixedObjectDatabase::open(path, requiredVersion)) return nullptr;
    return database;
}

std::shared_ptr<StarRecord> StarDatabase::makeStar(const Row& row) const {
    auto star = factory_ ? factory_() : std::make_shared<StarRecord>();
    star->index = std::int32_t(row.int64AtColumn(0).value_or(0));
    star->position = Vec3d(row.doubleAtColumn(1).value_or(0), row.doubleAtColumn(2).value_or(0),
                           row.doubleAtColumn(3).value_or(0));
    star->distanceIsMeaningful = row.int64AtColumn(4).value_or(0) != 0;
    star->bv = row.doubleAtColumn(6).value_or(0);
    star->color = Vec3f(float(row.doubleAtColumn(7).value_or(0)), float(row.doubleAtColumn(8).value_or(0)),
                        float(row.doubleAtColumn(9).value_or(0)));
    star->radius_ = float(row.doubleAtColumn(10).value_or(0)) * kSolarRadiusLy;
    star->spectralClass = row.stringAtColumn(11);
    star->luminosityAt1LightYear = row.doubleAtColumn(12).value_or(0);
    double s2 = star->position.lengthSquared();
    star->apparentLuminosity = star->luminosityAt1LightYear / (s2 > 0 ? s2 : kAstronomicalUnitLy);
    return star;
}

ObjectPtr StarDatabase::getObject(std::int64_t id) {
    if (auto cached = cachedObject(id); cached && cached->isStar()) return cached;
    ObjectPtr made;
    forEachRow(std::string(kStarColumns) +
                   "from objects left join hip_hd using(object_id)\nwhere object_id = ?",
               {id}, [&](const Row& row) {
                   if (!made) made = cacheObject(makeStar(row));
               });
    return made;
}

std::vector<ObjectPtr> StarDatabase::getObjects(std::int64_t nodeId) {
    std::vector<ObjectPtr> result;
    forEachRow(std::string(kStarColumns) +
                   "from tree_leaves left join objects using(object_id) left join hip_hd using(object_id)\n"
                   "where parent_id = ?\norder by lum_1ly desc",
               {nodeId}, [&](const Row& row) {
                   ObjectPtr object = cachedObject(row.int64AtColumn(0).value_or(0));
                   result.push_back(object ? object : cacheObject(makeStar(row)));
               });
    return result;
}

std::shared_ptr<StarDatabase> starDatabase() {
    std::lock_guard guard(gStarLock);
    return gStarDatabase;
}

void setStarDatabase(std::shared_ptr<StarDatabase> database) {
    std::lock_guard guard(gStarLock);
    gStarDatabase = std::move(database);
}

void setStarCatalogueOpenedHook(std::function<void()> hook) {
    std::lock_guard guard(gStarLock);
    gOpenedHook = std::move(hook);
}

bool loadStarsFrom(const std::filesystem::path& folder) {
    std::filesystem::path file = folder / "stars.db";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    setStarDatabase(StarDatabase::open(file.string(), StarDatabase::kVersion));
    if (!starDatabase()) return false;
    std::function<void()> hook;
    {
        std::lock_guard guard(gStarLock);
        hook = gOpenedHook;
    }
    if (hook) hook();
    return true;
}

void loadStars() {
    // An extended catalogue the user installed takes the place of the built-in one.
    if (loadStarsFrom(documentsDirectory() / "ExtendedStars")) return;
    loadStarsFrom(resourcesDirectory());
}

void unloadStars() {
    setStarDatabase(nullptr);
    ORV_LOG_INFO("Unloaded stars");
}

} // namespace orvella
