#pragma once
// A read-only catalogue of fixed objects (stars or deep-sky objects) with an octree index: a tree of
// bounding spheres, each node listing its children and its own objects (brightest first) and carrying
// the luminosity at one light-year of the brightest object at or below it. Nodes are loaded on demand
// and kept. A walk skips a subtree as soon as its brightest object would be fainter than the limit or
// its sphere lies outside the view; in a time-limited pass, loading stops 1/45 s after the first load and
// what is left is loaded by later passes.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/CatalogObject.h"
#include "catalog/Connection.h"
#include "catalog/OctreeCamera.h"
#include "catalog/Row.h"
#include "foundation/Vec.h"

namespace orvella {

struct OctTreeNode {
    std::int64_t id = 0;
    double radius = 0; // light-years
    double absLum = 0; // lum_1ly of the brightest object at or below the node
    Vec3d position;    // centre of the bounding sphere, light-years
    std::vector<std::int64_t> subTreeIds;
    // Brightest first; set with setObjects, which fills bounds to match.
    std::vector<std::shared_ptr<CatalogObject>> objects;
    // What a walk tests of each object, in the same order, side by side: a walk reads these in a row
    // and touches an object only when it is seen.
    struct ObjectBounds {
        Vec3d position;
        double luminosityAt1LightYear = 0;
        double radius = 0;
    };
    std::vector<ObjectBounds> bounds;
    void setObjects(std::vector<std::shared_ptr<CatalogObject>> list);
    // False for a node the walk has only tested so far: its objects are read when a walk first needs them.
    bool objectsLoaded = false;
};

using ObjectPtr = std::shared_ptr<CatalogObject>;
using NodePtr = std::shared_ptr<const OctTreeNode>;
using PlaneNormals = std::array<Vec3d, 4>;
// Called for each object that survives a walk, brightest first within a node.
using ObjectVisitor = std::function<void(const ObjectPtr&)>;

class FixedObjectDatabase {
public:
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    // The loading budget of one time-limited pass.
    static constexpr double kPassLoadBudget = 1.0 / 45.0;
    static double mediaTime();

    virtual ~FixedObjectDatabase() = default;
    FixedObjectDatabase(const FixedObjectDatabase&) = delete;
    FixedObjectDatabase& operator=(const FixedObjectDatabase&) = delete;

    const std::string& path() const { return path_; }
    const std::shared_ptr<Connection>& db() const { return db_; }
    // Rows of the objects table.
    std::int64_t count() const { return count_; }

    // Media time at which the first node load of the current pass finished; 0 before it. Every pass
    // sets it to 0 before it gets the root.
    double blockTimeStart = 0;
    // Replaces the media clock (tests drive the budget by hand).
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Whether a time-limited walk stopped loading at its budget since the last call of
    // forgetNodesLeft: the nodes it skipped wait for a later pass.
    bool leftNodesForLater() const { return leftNodes_.load(); }
    void forgetNodesLeft() { leftNodes_.store(false); }

    // One object by id; nothing when the catalogue has no such row.
    virtual ObjectPtr getObject(std::int64_t id);
    // A node with its objects, from the cache, else loaded; nothing when the pass's budget is spent.
    virtual NodePtr getNode(std::int64_t id, bool timeLimited);
    // A node with its sphere, children and objects.
    virtual NodePtr loadNode(std::int64_t id);
    // The objects of one node, brightest first.
    virtual std::vector<ObjectPtr> getObjects(std::int64_t nodeId);

    // The walks. `limit` is a brightness: luminosity at one light-year over a squared distance in
    // light-years (10^(-m/2.5) for a limiting magnitude m).
    void visitVisibleStars(const PlaneNormals& planes, bool timeLimited, const OctTreeNode& node,
                           const Vec3d& eye, double limit, const ObjectVisitor& visitor);
    void visitVisibleDeepSkyObjects(const PlaneNormals& planes, bool timeLimited, const OctTreeNode& node,
                                    const Vec3d& eye, double limit, const ObjectVisitor& visitor);

    // The best object for a tap so far; the searches replace it only with a strictly higher priority.
    struct ScreenSearch {
        double x = 0, y = 0, radius = 0; // pixels
        float bestPriority = 0;
        ObjectPtr best;
    };
    void findObjectNearScreenPoint(const PlaneNormals& planes, const OctTreeNode& node,
                                   const OctreeCamera& camera, double limit, ScreenSearch& search);
    void findStarNearScreenPoint(const PlaneNormals& planes, const OctTreeNode& node,
                                 const OctreeCamera& camera, double limit, ScreenSearch& search);

    // The object to select at a screen point: the current object unless one within the radius has a
    // strictly higher selection priority.
    ObjectPtr objectAtScreenPoint(const OctreeCamera& camera, const ObjectPtr& current, double x, double y,
                                  double radius, double limitingMagnitude);
    // The star to select at a screen point, or nothing.
    ObjectPtr starAtScreenPoint(const OctreeCamera& camera, double x, double y, double radius,
                                double limitingMagnitude);

    // A whole pass for a camera: resets the budget, gets the root and visits every visible object down to
    // the limiting magnitude. False when the root could not be had.
    bool visitVisibleObjects(const OctreeCamera& camera, double limitingMagnitude, bool timeLimited,
                             const ObjectVisitor& visitor);

    // Nodes loaded so far, and how many of them have their objects read.
    std::size_t loadedNodeCount() const;
    std::size_t nodesWithObjectsCount() const;

    static double brightnessForMagnitude(double magnitude);

    // Where a read of a catalogue that fails is reported (once per catalogue, on the reading thread): the
    // catalogue then answers as an empty one and the application tells the user and ends the run in
    // order. With no reporter installed such a read stops the program.
    using DamageReporter = std::function<void(const std::string& path, const std::string& problem)>;
    static void setDamageReporter(DamageReporter reporter);
    // True once a read of this catalogue failed.
    bool damaged() const { return damaged_.load(); }
    // What makes the catalogue file at `path` unusable ("is missing", "is not a catalogue of version 1",
    // SQLite's message for a damaged file), reading what opening it reads: its version (when one is
    // required), its objects and the root of its tree. Nothing when it is sound so far.
    static std::optional<std::string> problemWithFile(const std::string& path,
                                                      std::optional<std::int64_t> requiredVersion);

protected:
    FixedObjectDatabase() = default;
    // Opens the file read-only and checks its "version"; false when either fails.
    bool open(const std::string& path, std::optional<std::int64_t> requiredVersion);

    // Runs a query of the open catalogue; nothing when it fails, which is reported as damage.
    std::shared_ptr<Cursor> query(const std::string& sql, const SqlParams& params = {}) const;
    // Runs the query and hands each row to `each`; a failure at any step ends the rows and is reported.
    void forEachRow(const std::string& sql, const SqlParams& params,
                    const std::function<void(const Row&)>& each) const;

    // The object already made for this id, or `made` after storing it: one id gives one object.
    ObjectPtr cacheObject(ObjectPtr made);
    ObjectPtr cachedObject(std::int64_t id) const;

    mutable std::mutex mutex_;

private:
    // `above` holds the ids of the nodes above `node`: a node found among them means the tree has a
    // cycle, which is reported as damage instead of recursing without end.
    template <typename Action>
    void walk(const PlaneNormals& planes, bool useObjectRadius, bool timeLimited, const OctTreeNode& node,
              const Vec3d& eye, double limit, Action& action);
    template <typename Action>
    void walkBelow(const PlaneNormals& planes, bool useObjectRadius, bool timeLimited,
                   const OctTreeNode& node, const Vec3d& eye, double limit, Action& action,
                   std::vector<std::int64_t>& above);
    bool budgetSpent(bool timeLimited) const;
    void noteLoad(bool timeLimited);
    // The walk's access to nodes: a child is first loaded without its objects (a node that fails the
    // brightness or frustum test never reads them); objects come when the node passes. Both loads count
    // against the pass's budget. Nothing when the budget is spent.
    NodePtr nodeForWalk(std::int64_t id, bool timeLimited);
    NodePtr withObjects(const OctTreeNode& node, bool timeLimited);
    NodePtr loadNodeSphere(std::int64_t id);
    void reportDamage(const std::string& problem) const;

    std::string path_;
    std::shared_ptr<Connection> db_;
    std::int64_t count_ = 0;
    std::unordered_map<std::int64_t, ObjectPtr> objects_;
    std::unordered_map<std::int64_t, NodePtr> nodes_;
    Clock clock_;
    std::atomic<bool> leftNodes_{false};
    mutable std::atomic<bool> damaged_{false};
};

} // namespace orvella
