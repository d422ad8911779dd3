#include "catalog/FixedObjectDatabase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "catalog/Cursor.h"
#include "foundation/Fatal.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

std::mutex& reporterLock() {
    static std::mutex lock;
    return lock;
}

FixedObjectDatabase::DamageReporter& reporterSlot() {
    static FixedObjectDatabase::DamageReporter reporter;
    return reporter;
}

} // namespace

void FixedObjectDatabase::setDamageReporter(DamageReporter reporter) {
    std::lock_guard guard(reporterLock());
    reporterSlot() = std::move(reporter);
}

void FixedObjectDatabase::reportDamage(const std::string& problem) const {
    if (damaged_.exchange(true)) return;
    DamageReporter reporter;
    {
        std::lock_guard guard(reporterLock());
        reporter = reporterSlot();
    }
    if (!reporter) fatal("Damaged catalogue " + path_ + ": " + problem);
    ORV_LOG_ERROR("Damaged catalogue " + path_ + ": " + problem);
    reporter(path_, problem);
}

std::optional<std::string> FixedObjectDatabase::problemWithFile(const std::string& path,
                                                                std::optional<std::int64_t> requiredVersion) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return "is missing";
    if (!std::filesystem::is_regular_file(path, ec)) return "is not a file";
    auto db = Connection::open(path, kOpenReadOnlyFullMutex);
    if (!db) return "cannot be opened";
    try {
        std::int64_t version = -1;
        auto read = [&](const char* sql) {
            auto cursor = db->cursor();
            cursor->execute(sql);
            return cursor->next();
        };
        if (auto row = read("select value from metadata where key is 'version'"))
            version = row->int64AtColumn(0).value_or(-1);
        if (requiredVersion && version != *requiredVersion)
            return "is not a catalogue of version " + std::to_string(*requiredVersion) + " (it says " +
                   std::to_string(version) + ")";
        if (!read("select count(*) from objects")) return "has no objects";
        auto root =
            read("select center_x, center_y, center_z, radius, lum_1ly from tree_nodes where node_id=1");
        if (!root || !root->doubleAtColumn(3)) return "has no root in its tree";
    } catch (const DatabaseError& e) {
        return e.text;
    }
    return std::nullopt;
}

double FixedObjectDatabase::mediaTime() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double FixedObjectDatabase::brightnessForMagnitude(double magnitude) {
    return std::pow(10.0, -magnitude / 2.5);
}

bool FixedObjectDatabase::open(const std::string& path, std::optional<std::int64_t> requiredVersion) {
    path_ = path;
    db_ = Connection::open(path, kOpenReadOnlyFullMutex);
    if (!db_) return false;
    if (requiredVersion) {
        std::int64_t version = -1;
        if (auto cursor = db_->execute("select value from metadata where key is 'version'")) {
            try {
                if (auto row = cursor->next()) version = row->int64AtColumn(0).value_or(-1);
            } catch (const DatabaseError&) {
            }
        }
        if (version != *requiredVersion) {
            ORV_LOG_WARNING("Cannot load " + path);
            ORV_LOG_WARNING("  requiredVersion = " + std::to_string(*requiredVersion));
            ORV_LOG_WARNING("  version         = " + std::to_string(version));
            db_.reset();
            return false;
        }
    }
    forEachRow("select count(*) from objects", {},
               [&](const Row& row) { count_ = row.int64AtColumn(0).value_or(0); });
    if (damaged()) {
        db_.reset();
        return false;
    }
    return true;
}

std::shared_ptr<Cursor> FixedObjectDatabase::query(const std::string& sql, const SqlParams& params) const {
    // A damaged catalogue answers as an empty one from its first failed read on.
    if (damaged() || !db_) return nullptr;
    auto cursor = db_->cursor();
    try {
        cursor->execute(sql, params);
    } catch (const DatabaseError& e) {
        reportDamage(e.text);
        return nullptr;
    }
    return cursor;
}

void FixedObjectDatabase::forEachRow(const std::string& sql, const SqlParams& params,
                                     const std::function<void(const Row&)>& each) const {
    auto cursor = query(sql, params);
    if (!cursor) return;
    try {
        while (auto row = cursor->next())
            each(*row);
    } catch (const DatabaseError& e) {
        reportDamage(e.text);
    }
}

ObjectPtr FixedObjectDatabase::cachedObject(std::int64_t id) const {
    std::lock_guard guard(mutex_);
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second;
}

ObjectPtr FixedObjectDatabase::cacheObject(ObjectPtr made) {
    std::lock_guard guard(mutex_);
    auto [it, inserted] = objects_.try_emplace(made->index, made);
    return it->second;
}

ObjectPtr FixedObjectDatabase::getObject(std::int64_t) {
    return nullptr;
}

std::vector<ObjectPtr> FixedObjectDatabase::getObjects(std::int64_t) {
    fatal("Need to overload getObjects!");
}

bool FixedObjectDatabase::budgetSpent(bool timeLimited) const {
    if (!timeLimited || blockTimeStart == 0) return false;
    double now = clock_ ? clock_() : mediaTime();
    return now - blockTimeStart > kPassLoadBudget;
}

void FixedObjectDatabase::noteLoad(bool timeLimited) {
    if (timeLimited && blockTimeStart == 0) blockTimeStart = clock_ ? clock_() : mediaTime();
}

NodePtr FixedObjectDatabase::getNode(std::int64_t id, bool timeLimited) {
    NodePtr node = nodeForWalk(id, timeLimited);
    if (!node || node->objectsLoaded) return node;
    return withObjects(*node, timeLimited);
}

NodePtr FixedObjectDatabase::nodeForWalk(std::int64_t id, bool timeLimited) {
    {
        std::lock_guard guard(mutex_);
        auto it = nodes_.find(id);
        if (it != nodes_.end()) return it->second;
    }
    if (budgetSpent(timeLimited)) {
        leftNodes_.store(true);
        return nullptr;
    }
    NodePtr node = loadNodeSphere(id);
    {
        std::lock_guard guard(mutex_);
        auto [it, inserted] = nodes_.try_emplace(id, node);
        if (!inserted && !it->second->objectsLoaded) it->second = node;
        node = it->second;
    }
    noteLoad(timeLimited);
    return node;
}

NodePtr FixedObjectDatabase::withObjects(const OctTreeNode& node, bool timeLimited) {
    {
        std::lock_guard guard(mutex_);
        auto it = nodes_.find(node.id);
        if (it != nodes_.end() && it->second->objectsLoaded) return it->second;
    }
    if (budgetSpent(timeLimited)) {
        leftNodes_.store(true);
        return nullptr;
    }
    auto full = std::make_shared<OctTreeNode>(node);
    full->setObjects(getObjects(node.id));
    full->objectsLoaded = true;
    {
        std::lock_guard guard(mutex_);
        nodes_[node.id] = full;
    }
    noteLoad(timeLimited);
    return full;
}

void OctTreeNode::setObjects(std::vector<std::shared_ptr<CatalogObject>> list) {
    objects = std::move(list);
    bounds.clear();
    bounds.reserve(objects.size());
    for (const auto& object : objects)
        bounds.push_back({object->position, object->luminosityAt1LightYear, double(object->radius())});
}

NodePtr FixedObjectDatabase::loadNodeSphere(std::int64_t id) {
    auto node = std::make_shared<OctTreeNode>();
    node->id = id;
    try {
        auto cursor = query(
            "select center_x, center_y, center_z, radius, lum_1ly from tree_nodes where node_id=?", {id});
        if (!cursor) return node;
        auto row = cursor->next();
        if (!row) {
            reportDamage("no tree node " + std::to_string(id));
            return node;
        }
        node->position = Vec3d(row->doubleAtColumn(0).value_or(0), row->doubleAtColumn(1).value_or(0),
                               row->doubleAtColumn(2).value_or(0));
        node->radius = row->doubleAtColumn(3).value_or(0);
        node->absLum = row->doubleAtColumn(4).value_or(0);
        cursor = query("select node_id from tree_nodes where parent_id is ?", {id});
        while (auto child = cursor ? cursor->next() : std::nullopt)
            if (auto childId = child->int64AtColumn(0)) node->subTreeIds.push_back(*childId);
    } catch (const DatabaseError& e) {
        reportDamage(e.text);
        node->subTreeIds.clear();
    }
    return node;
}

NodePtr FixedObjectDatabase::loadNode(std::int64_t id) {
    auto node = std::const_pointer_cast<OctTreeNode>(loadNodeSphere(id));
    node->setObjects(getObjects(id));
    node->objectsLoaded = true;
    return node;
}

std::size_t FixedObjectDatabase::loadedNodeCount() const {
    std::lock_guard guard(mutex_);
    return nodes_.size();
}

std::size_t FixedObjectDatabase::nodesWithObjectsCount() const {
    std::lock_guard guard(mutex_);
    std::size_t n = 0;
    for (const auto& [id, node] : nodes_)
        n += node->objectsLoaded;
    return n;
}

template <typename Action>
void FixedObjectDatabase::walk(const PlaneNormals& planes, bool useObjectRadius, bool timeLimited,
                               const OctTreeNode& node, const Vec3d& eye, double limit, Action& action) {
    std::vector<std::int64_t> above;
    walkBelow(planes, useObjectRadius, timeLimited, node, eye, limit, action, above);
}

template <typename Action>
void FixedObjectDatabase::walkBelow(const PlaneNormals& planes, bool useObjectRadius, bool timeLimited,
                                    const OctTreeNode& node, const Vec3d& eye, double limit, Action& action,
                                    std::vector<std::int64_t>& above) {
    if (std::find(above.begin(), above.end(), node.id) != above.end()) {
        reportDamage("tree node " + std::to_string(node.id) + " lies below itself");
        return;
    }
    Vec3d e = node.position - eye;
    double d = e.length() - node.radius;
    if (d > 0 && node.absLum / (d * d) < limit) return;
    for (const Vec3d& n : planes)
        if (node.radius + e.dot(n) < 0) return;

    above.push_back(node.id);
    for (std::int64_t childId : node.subTreeIds) {
        NodePtr child = nodeForWalk(childId, timeLimited);
        if (child) walkBelow(planes, useObjectRadius, timeLimited, *child, eye, limit, action, above);
    }
    above.pop_back();

    // The node's own objects, read now if the node was only tested so far (they wait for a later pass
    // when the budget is spent).
    NodePtr loaded;
    const OctTreeNode* full = &node;
    if (!node.objectsLoaded) {
        loaded = withObjects(node, timeLimited);
        if (!loaded) return;
        full = loaded.get();
    }

    double threshold = d > 0 ? limit * d * d : 0;
    const std::size_t count = full->bounds.size();
    for (std::size_t i = 0; i < count; ++i) {
        const OctTreeNode::ObjectBounds& b = full->bounds[i];
        double lum = b.luminosityAt1LightYear;
        if (lum < threshold) break;
        Vec3d v = b.position - eye;
        double s2 = v.lengthSquared();
        if (s2 > 0 && lum / s2 < limit) continue;
        double r = useObjectRadius ? b.radius : 0.0;
        bool outside = false;
        for (const Vec3d& n : planes)
            if (v.dot(n) < -r) {
                outside = true;
                break;
            }
        if (!outside) action(full->objects[i]);
    }
}

void FixedObjectDatabase::visitVisibleStars(const PlaneNormals& planes, bool timeLimited,
                                            const OctTreeNode& node, const Vec3d& eye, double limit,
                                            const ObjectVisitor& visitor) {
    walk(planes, true, timeLimited, node, eye, limit, visitor);
}

void FixedObjectDatabase::visitVisibleDeepSkyObjects(const PlaneNormals& planes, bool timeLimited,
                                                     const OctTreeNode& node, const Vec3d& eye, double limit,
                                                     const ObjectVisitor& visitor) {
    walk(planes, true, timeLimited, node, eye, limit, visitor);
}

namespace {

bool withinRadius(const OctreeCamera& camera, const CatalogObject& object, double x, double y,
                  double radius) {
    Vec2d p = camera.project(object.position);
    double dx = p.x() - x, dy = p.y() - y;
    return std::sqrt(dx * dx + dy * dy) < radius;
}

} // namespace

void FixedObjectDatabase::findObjectNearScreenPoint(const PlaneNormals& planes, const OctTreeNode& node,
                                                    const OctreeCamera& camera, double limit,
                                                    ScreenSearch& search) {
    auto action = [&](const ObjectPtr& object) {
        if (!withinRadius(camera, *object, search.x, search.y, search.radius)) return;
        float p = object->selectionPriority(camera);
        if (p > search.bestPriority) {
            search.bestPriority = p;
            search.best = object;
        }
    };
    walk(planes, false, true, node, camera.eye(), limit, action);
}

void FixedObjectDatabase::findStarNearScreenPoint(const PlaneNormals& planes, const OctTreeNode& node,
                                                  const OctreeCamera& camera, double limit,
                                                  ScreenSearch& search) {
    Vec3d eye = camera.eye();
    auto action = [&](const ObjectPtr& object) {
        if (!object->isStar()) return;
        if (!withinRadius(camera, *object, search.x, search.y, search.radius)) return;
        float p = float(object->luminosityAt1LightYear / (eye - object->position).lengthSquared());
        if (p > search.bestPriority) {
            search.bestPriority = p;
            search.best = object;
        }
    };
    walk(planes, false, true, node, eye, limit, action);
}

ObjectPtr FixedObjectDatabase::objectAtScreenPoint(const OctreeCamera& camera, const ObjectPtr& current,
                                                   double x, double y, double radius,
                                                   double limitingMagnitude) {
    ScreenSearch search{x, y, radius, current ? current->selectionPriority(camera) : 0.0f, current};
    PlaneNormals planes = camera.frustumPlaneNormals();
    blockTimeStart = 0;
    NodePtr root = getNode(1, true);
    if (!root) return current;
    findObjectNearScreenPoint(planes, *root, camera, brightnessForMagnitude(limitingMagnitude), search);
    return search.best;
}

ObjectPtr FixedObjectDatabase::starAtScreenPoint(const OctreeCamera& camera, double x, double y,
                                                 double radius, double limitingMagnitude) {
    ScreenSearch search{x, y, radius, 0.0f, nullptr};
    PlaneNormals planes = camera.frustumPlaneNormals();
    blockTimeStart = 0;
    NodePtr root = getNode(1, true);
    if (!root) return nullptr;
    findStarNearScreenPoint(planes, *root, camera, brightnessForMagnitude(limitingMagnitude), search);
    return search.best;
}

bool FixedObjectDatabase::visitVisibleObjects(const OctreeCamera& camera, double limitingMagnitude,
                                              bool timeLimited, const ObjectVisitor& visitor) {
    blockTimeStart = 0;
    NodePtr root = getNode(1, timeLimited);
    if (!root) return false;
    walk(camera.frustumPlaneNormals(), true, timeLimited, *root, camera.eye(),
         brightnessForMagnitude(limitingMagnitude), visitor);
    return true;
}

} // namespace orvella
