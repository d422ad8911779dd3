// The global lists of moving objects, loading of moving-object files, the feeds' view of the object
// model and the developer self-test.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "astro/Location.h"
#include "astro/OrbitSpline.h"
#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/Bundle.h"
#include "foundation/Fatal.h"
#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"
#include "sky/ConstellationID.h"
#include "sky/Exoplanet.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella {

namespace {

constexpr double kBoundaryEpoch = 2405889.258550475; // B1875.0

Mat3d& boundaryMatrix() {
    static Mat3d m = Mat3d::identity();
    return m;
}

MovingObjectPtr findById(const MovingObjectList& list, const std::string& id) {
    for (const auto& o : list)
        if (o->id == id) return o;
    return nullptr;
}

// What the feeds, on their own threads, read of the moons while the main thread replaces them: the Moon in
// use (with the record it was made from, when known) and the names of every moon loaded this run.
struct MoonsSeen {
    std::mutex lock;
    MovingObjectPtr moon;
    std::optional<Value> moonRecord;
    std::map<std::string, std::string> names; // by identifier
};

MoonsSeen& moonsSeen() {
    static auto* seen = new MoonsSeen(); // lives for the whole run
    return *seen;
}

std::string shortest(double value) {
    char buffer[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// The line of a file's log that names a record left out for this reason: a record with names but no
// identifier is one with impossible values.
RecordFaultKind faultKind(MovingObject::Unmade unmade) {
    switch (unmade) {
    case MovingObject::Unmade::noOrbit:
        return RecordFaultKind::noOrbit;
    case MovingObject::Unmade::noPosition:
        return RecordFaultKind::noPosition;
    case MovingObject::Unmade::none:
    case MovingObject::Unmade::impossibleValues:
    case MovingObject::Unmade::noNames:
        break;
    }
    return RecordFaultKind::impossibleValues;
}

// A moving object seen by the feeds.
class FeedMovingObject : public FeedObject {
public:
    explicit FeedMovingObject(MovingObjectPtr object) : object(std::move(object)) {}
    std::optional<double> orbitEpoch() const override {
        if (!object->orbit) return std::nullopt;
        return object->orbit->precise().epoch();
    }
    bool hasDataRecord() const override { return object->data.has_value(); }
    std::string uniqueId() const override { return object->id; }
    void setThumbnail(const std::string& name) override {
        if (object->data) object->data->thumbnail = name;
    }
    MovingObjectPtr object;
};

class MovingObjectFeedModel : public FeedObjectModel {
public:
    FeedObjectList movingObjectsFromFile(const AsteroidsFile& file) override {
        return build([&] {
            if (file.version != 3) throw OrvellaError("Incorrect version");
            return DecodedAsteroidsFile::decode(file);
        });
    }

    // A file decoded ahead (DecodedAsteroidsFile::prepare) skips the decoding here.
    FeedObjectList movingObjectsFromData(const std::string& bytes) override {
        if (auto decoded = DecodedAsteroidsFile::takePrepared(bytes))
            return build([&] { return std::move(*decoded); });
        return movingObjectsFromFile(AsteroidsFile::decode(bytes));
    }

    void replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) override {
        MovingObjectList list;
        list.reserve(objects.size());
        for (const auto& o : objects)
            if (auto f = std::dynamic_pointer_cast<FeedMovingObject>(o)) list.push_back(f->object);
        switch (kind) {
        case MovingObjectKind::comets:
            MovingObject::comets() = std::move(list);
            break;
        case MovingObjectKind::satellites:
            MovingObject::satellites() = std::move(list);
            break;
        case MovingObjectKind::asteroids:
            MovingObject::asteroids() = std::move(list);
            break;
        case MovingObjectKind::moons:
            // The Moon stays the one in use whatever the list holds or leaves out: the eclipses, the phases
            // and the sky's brightness are computed with it.
            if (MovingObjectPtr moon = MovingObject::moon()) {
                auto it = std::find_if(list.begin(), list.end(), [](const MovingObjectPtr& m) {
                    return m->id == MovingObject::kMoonId;
                });
                if (it != list.end())
                    *it = moon;
                else
                    list.insert(list.begin(), moon);
            }
            MovingObject::replaceMoons(std::move(list));
            break;
        }
    }

    // The object model makes the record's object and looks at it. A record that breaks the record format
    // fails the whole file, as in decoding.
    std::optional<RecordFault> recordFault(const Value& record, MovingObjectKind kind,
                                           const std::set<std::string>& earlierIds) const override {
        std::optional<MovingObjectCodable> decoded;
        try {
            decoded = MovingObjectCodable::decode(jsonFromValue(record));
        } catch (const std::exception& e) {
            throw FeedDecodingError(e.what());
        }
        // An earlier record of the list is only looked at here: it stands as a bare body of its identifier.
        auto earlier = [&earlierIds](const std::string& id) -> std::shared_ptr<CelestialObject> {
            if (!earlierIds.count(id)) return nullptr;
            auto stand = std::make_shared<MovingObject>();
            stand->id = id;
            return stand;
        };
        const MovingObject::MadeObject made = MovingObject::wholeObject(*decoded, earlier);
        if (!made.object) return RecordFault{faultKind(made.unmade), made.fault};
        if (auto body = builtInBodyName(decoded->names->uniqueId, kind))
            return RecordFault{RecordFaultKind::builtInIdentity, "the identifier of " + *body};
        return std::nullopt;
    }

    std::optional<std::string> builtInBodyName(const std::string& id, MovingObjectKind kind) const override {
        return MovingObject::builtInBodyNamed(id, kind == MovingObjectKind::moons);
    }

    std::vector<std::string> neededBodies(MovingObjectKind kind) const override {
        if (kind == MovingObjectKind::moons) return {MovingObject::kMoonId};
        return {};
    }

    std::optional<Value> neededBodyRecord(const std::string& id) const override {
        if (id == MovingObject::kMoonId) return MovingObject::moonRecord();
        return std::nullopt;
    }

    void replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) override {
        records.replaceExoplanets(std::move(exoplanets));
    }

    RecordFeedModel records; // keeps what the object model does not hold yet (the exoplanets)

private:
    // The objects of a decoded file (`decode` gives it), with every failure as a FeedDecodingError.
    template <class Decode> static FeedObjectList build(Decode&& decode) {
        MovingObjectList built;
        try {
            const DecodedAsteroidsFile decoded = decode();
            built = MovingObject::movingObjectsFromFile(decoded.version, decoded.objects, decoded.satellites);
        } catch (const FeedDecodingError&) {
            throw;
        } catch (const std::exception& e) {
            throw FeedDecodingError(e.what());
        }
        FeedObjectList out;
        out.reserve(built.size());
        for (auto& o : built)
            out.push_back(std::make_shared<FeedMovingObject>(std::move(o)));
        return out;
    }
};

} // namespace

// ---- lists ----

MovingObjectList& MovingObject::planets() {
    static MovingObjectList list;
    return list;
}
MovingObjectList& MovingObject::asteroids() {
    static MovingObjectList list;
    return list;
}
MovingObjectList& MovingObject::moons() {
    static MovingObjectList list;
    return list;
}
MovingObjectList& MovingObject::comets() {
    static MovingObjectList list;
    return list;
}
MovingObjectList& MovingObject::satellites() {
    static MovingObjectList list;
    return list;
}
MovingObjectPtr& MovingObject::homePlanet() {
    static MovingObjectPtr planet;
    return planet;
}
MovingObjectPtr& MovingObject::moon() {
    static MovingObjectPtr moon;
    return moon;
}

namespace {

// What the per-frame update needs of one object, kept contiguous per list in the list's order: the orbit
// it was taken from and a copy of that orbit's current spline segment. Walking the objects themselves
// (each a separate allocation, the segment in another) touched several scattered cache lines per object,
// so the cost per object grew once the lists outgrew the caches; now the walk reads the list and these
// entries in order, and each object costs the one line that holds its position, orbit and parent. The
// entry's dt also says what the orbit is: 0 not yet known, negative not a spline (no segment to copy),
// positive a spline whose segment [t0, t0 + dt) is held. The segment belongs to the orbit, so an entry
// stays valid for whichever object holds that orbit.
struct BulkEntry {
    const Orbit* orbit = nullptr;
    double t0 = std::numeric_limits<double>::quiet_NaN();
    double dt = 0;
    std::array<Vec3d, 3> points{};
};

struct BulkList {
    std::vector<BulkEntry> entries;
};

std::mutex gBulkLock;
double gPlacedTime = std::numeric_limits<double>::quiet_NaN(); // guarded by gBulkLock

void takeSegment(BulkEntry& e) {
    if (e.dt < 0) return;
    const OrbitSpline* spline =
        e.dt > 0 ? static_cast<const OrbitSpline*>(e.orbit) : dynamic_cast<const OrbitSpline*>(e.orbit);
    if (!spline) {
        e.dt = -1;
        return;
    }
    std::lock_guard guard(spline->lock());
    e.t0 = spline->t0Unlocked();
    e.dt = spline->timeIncrementUnlocked();
    e.points = spline->splinePointsUnlocked();
}

// The same positions as each object's updatePositionToTime: the parent's current position plus the
// orbit's spline position, evaluated with the same arithmetic from the copied segment while t stays
// inside it; leaving the segment re-anchors the object's own spline, whose new segment is copied.
void updateList(BulkList& bulk, const MovingObjectList& list, double t) {
    const std::size_t count = list.size();
    if (bulk.entries.size() != count) bulk.entries.resize(count);

    std::shared_ptr<CelestialObject> parent; // the last parent met, held for the walk
    Vec3d parentPosition;
    constexpr std::size_t kAhead = 24;
    for (std::size_t i = 0; i < count; ++i) {
        // The objects lie scattered in memory: ask for the line of one a few entries ahead.
        if (i + kAhead < count) __builtin_prefetch(&list[i + kAhead]->_position, 1);
        BulkEntry& e = bulk.entries[i];
        MovingObject& o = *list[i];
        if (o.orbit.get() != e.orbit) e = BulkEntry{o.orbit.get()};
        if (!e.orbit) continue;
        if (!parent || o.parent.owner_before(parent) || parent.owner_before(o.parent)) {
            parent = o.parent.lock();
            if (!parent) continue;
            parentPosition = parent->position();
        }
        Vec3d offset;
        if (t > e.t0 && t < e.t0 + e.dt) {
            const double sr = (t - e.t0) / e.dt;
            const double u = 1 - sr;
            offset = e.points[0] * (u * u) + e.points[1] * (2 * sr * u) + e.points[2] * (sr * sr);
        } else {
            offset = e.orbit->positionAtTime(t);
            takeSegment(e);
        }
        o._position = parentPosition + offset * MovingObject::kLightYearsPerAU;
        // A parent further down the same list reads its new position.
        if (parent.get() == &o) parentPosition = o._position;
    }
}

} // namespace

double MovingObject::placedTime() {
    std::lock_guard guard(gBulkLock);
    return gPlacedTime;
}

void MovingObject::updateAllToTime(double t) {
    std::lock_guard guard(gBulkLock);
    gPlacedTime = t;
    static BulkList bulk[5];
    MovingObjectList* lists[5] = {&planets(), &asteroids(), &moons(), &comets(), &satellites()};
    for (int i = 0; i < 5; ++i)
        updateList(bulk[i], *lists[i], t);
}

const Mat3d& MovingObject::inverseBoundaryEpochMatrix() {
    return boundaryMatrix();
}

std::string MovingObject::normalizedCOSPAR(const std::string& designator) {
    // The feeds compare the designators of their records in the same form.
    return normalizedCospar(designator);
}

MovingObjectPtr MovingObject::satelliteForCOSPAR(const std::string& cospar) {
    const std::string wanted = normalizedCOSPAR(cospar);
    for (const auto& s : satellites())
        if (s->data && s->data->cospar && normalizedCOSPAR(*s->data->cospar) == wanted) return s;
    return nullptr;
}

void MovingObject::replaceMoons(MovingObjectList list) {
    moons() = std::move(list);
    moon() = findById(moons(), kMoonId);
    setTheMoon(moon());
    {
        MoonsSeen& seen = moonsSeen();
        std::lock_guard guard(seen.lock);
        if (seen.moon != moon()) {
            seen.moon = moon();
            seen.moonRecord.reset();
        }
        for (const auto& m : moons())
            seen.names.emplace(m->id, m->untranslatedName());
    }
    // Each planet lists its moons afresh.
    for (const auto& p : planets())
        p->myMoons()->clear();
    for (const auto& m : moons())
        if (auto p = std::dynamic_pointer_cast<MovingObject>(m->parent.lock())) p->myMoons()->push_back(m);
}

void MovingObject::resetAll() {
    for (auto* list : {&planets(), &asteroids(), &moons(), &comets(), &satellites()})
        list->clear();
    homePlanet() = nullptr;
    moon() = nullptr;
    {
        MoonsSeen& seen = moonsSeen();
        std::lock_guard guard(seen.lock);
        seen.moon = nullptr;
        seen.moonRecord.reset();
        seen.names.clear();
    }
    boundaryMatrix() = Mat3d::identity();
    std::lock_guard guard(gBulkLock);
    gPlacedTime = std::numeric_limits<double>::quiet_NaN();
}

std::shared_ptr<CelestialObject> MovingObject::builtInParent(const std::string& id) {
    if (id == kSunId) {
        if (auto sun = Star::getSun()) return sun;
        return std::dynamic_pointer_cast<CelestialObject>(theSun());
    }
    // The planets are loaded once, before any list whose bodies go around them.
    if (MovingObjectPtr planet = findById(planets(), id)) return planet;
    MoonsSeen& seen = moonsSeen();
    std::lock_guard guard(seen.lock);
    if (seen.moon && seen.moon->id == id) return seen.moon;
    return nullptr;
}

std::optional<std::string> MovingObject::builtInBodyNamed(const std::string& id, bool inMoonsList) {
    if (id.size() < 2) return std::nullopt;
    // What the look-up by identifier takes to the Sun or a planet: "s" or "p" and the number.
    const std::optional<std::int64_t> number = CelestialObject::parseIdNumber(id.substr(1));
    if (id == kSunId || (id[0] == 's' && number == 0)) return std::string("the Sun");
    const MovingObjectList& planetList = planets();
    if (MovingObjectPtr planet = findById(planetList, id)) return planet->untranslatedName();
    if (id[0] == 'p' && number && *number >= 1 && *number <= std::int64_t(planetList.size()))
        return planetList[std::size_t(*number - 1)]->untranslatedName();
    if (inMoonsList) return std::nullopt;
    MoonsSeen& seen = moonsSeen();
    std::lock_guard guard(seen.lock);
    if (auto it = seen.names.find(id); it != seen.names.end()) return it->second;
    return std::nullopt;
}

std::optional<Value> MovingObject::moonRecord() {
    MoonsSeen& seen = moonsSeen();
    std::lock_guard guard(seen.lock);
    return seen.moonRecord;
}

void MovingObject::registerWithObjectModel() {
    auto sources = CelestialObject::uniqueIdSources();
    auto celestial = [](const MovingObjectList& list) {
        return std::vector<std::shared_ptr<CelestialObject>>(list.begin(), list.end());
    };
    sources.planets = [celestial] { return celestial(planets()); };
    sources.moons = [celestial] { return celestial(moons()); };
    sources.cometWithSystematicName = [](const std::string& name) -> std::shared_ptr<CelestialObject> {
        for (const auto& c : comets())
            if (c->systematicName == name) return c;
        return nullptr;
    };
    sources.satelliteForCOSPAR = [](const std::string& cospar) -> std::shared_ptr<CelestialObject> {
        return satelliteForCOSPAR(cospar);
    };
    sources.asteroidWithNumber = [](std::int64_t n) -> std::shared_ptr<CelestialObject> {
        for (const auto& a : asteroids())
            if (a->index() == n) return a;
        return nullptr;
    };
    CelestialObject::setUniqueIdSources(std::move(sources));
    // The exoplanet feed shares the hand-off: both kinds of feed reach their lists whichever of the two
    // registrations runs first.
    FeedObjectModel::setShared(
        std::make_shared<ExoplanetFeedModel>(std::make_shared<MovingObjectFeedModel>()));
}

// ---- loading ----

MovingObjectList
MovingObject::movingObjectsFromFile(std::int64_t version,
                                    const std::optional<std::vector<MovingObjectCodable>>& objects,
                                    const std::optional<std::vector<MovingObjectCodable>>& satellites) {
    if (version != 3) throw OrvellaError("Incorrect version");
    const std::vector<MovingObjectCodable>* records = objects      ? &*objects
                                                      : satellites ? &*satellites
                                                                   : nullptr;
    if (!records) throw OrvellaError("No objects or satellites present");
    MovingObjectList out;
    out.reserve(records->size());
    // A record with impossible values is left out like one that cannot become an object, and so is one
    // whose orbit places it nowhere; the first whole object of an identifier, and of a satellite (its NORAD
    // number, its COSPAR designation), is the one kept. Each kind of failure is logged once for the file,
    // however many records have it.
    LeftOutRecordsByKind leftOut("moving-object");
    // The objects made so far by identifier: the parents a later record of the file may name.
    std::map<std::string, MovingObjectPtr> made;
    std::set<std::string> satellitesMade; // their NORAD numbers and COSPAR designations
    const EarlierBodies earlier = [&made](const std::string& id) -> std::shared_ptr<CelestialObject> {
        auto it = made.find(id);
        return it == made.end() ? nullptr : it->second;
    };
    for (const auto& record : *records) {
        interruptionPoint();
        const std::string name = record.names ? record.names->uniqueId : std::string("?");
        MadeObject whole = wholeObject(record, earlier);
        if (whole.unmade != Unmade::none) {
            // A record without names is no body at all: it is passed over without a word.
            if (whole.unmade != Unmade::noNames || record.names)
                leftOut.add(name, {faultKind(whole.unmade), whole.fault});
            continue;
        }
        const std::vector<SatelliteIdentity> identities =
            satelliteIdentities(record.data.norad, record.data.cospar);
        std::optional<std::string> repeat;
        if (made.count(whole.object->id))
            repeat = "a repeat";
        else
            repeat = repeatedIdentityFault(identities, satellitesMade);
        if (repeat) {
            leftOut.add(name, {RecordFaultKind::repeat, *repeat});
            continue;
        }
        made.emplace(whole.object->id, whole.object);
        for (const SatelliteIdentity& identity : identities)
            satellitesMade.insert(identity.key);
        whole.object->addEclipsePairsWithEclipserIds(record.eclipsers);
        out.push_back(std::move(whole.object));
    }
    leftOut.log(records->size());
    return out;
}

MovingObjectList MovingObject::loadMovingObjectsWithUrl(const std::optional<std::filesystem::path>& path) {
    if (!path) throw OrvellaError("URL is nil");
    auto bytes = readFile(*path);
    if (!bytes) throw std::runtime_error("The file \"" + path->filename().string() + "\" couldn't be read.");
    return loadMovingObjectsWithData(*bytes);
}

MovingObjectList MovingObject::loadMovingObjectsWithData(const std::string& bytes) {
    const auto file = DecodedAsteroidsFile::decode(bytes);
    return movingObjectsFromFile(file.version, file.objects, file.satellites);
}

std::optional<MovingObjectList>
MovingObject::loadMovingObjectsWithUrl(const std::optional<std::filesystem::path>& path, std::string* error) {
    try {
        return loadMovingObjectsWithUrl(path);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::optional<MovingObjectList> MovingObject::loadMovingObjectsWithData(const std::string& bytes,
                                                                        std::string* error) {
    try {
        return loadMovingObjectsWithData(bytes);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

void MovingObject::loadAsteroids() {
    std::string error;
    auto list = loadMovingObjectsWithUrl(bundleResource("asteroids", "json"), &error);
    if (!list) {
        ORV_LOG_ERROR(error);
        return;
    }
    asteroids() = std::move(*list);
}

void MovingObject::loadPlanets() {
    registerWithObjectModel();
    auto path = bundleResource("planets", "json");
    if (!path) fatal("The planet file is missing");
    std::string error;
    auto list = loadMovingObjectsWithUrl(path, &error);
    if (!list) fatal("The planet file cannot be loaded: " + error);
    planets() = std::move(*list);
    // The home planet by its identifier: a dropped record must not make another body the Earth.
    homePlanet() = findById(planets(), kHomePlanetId);
    if (!homePlanet() || !homePlanet()->_rotator) fatal("The planet file has no home planet with a rotator");
    setHomePlanet(homePlanet());
    boundaryMatrix() = homePlanet()->_rotator->tiltMatrixAtTime(kBoundaryEpoch).inverse();
    ConstellationID::setInverseBoundaryEpochMatrix(boundaryMatrix());
}

namespace {

// Notes the record the Moon in use was made from, out of the moons file `bytes` it was loaded from (see
// MovingObject::moonRecord()).
void keepMoonRecord(const std::string& bytes) {
    if (!MovingObject::moon()) return;
    // The record the Moon was made from: the first of its identifier that makes a whole body, as in
    // movingObjectsFromFile().
    const AsteroidsFile file = AsteroidsFile::decode(bytes);
    const std::optional<ValueList>& records = file.objects ? file.objects : file.satellites;
    if (!records) return;
    for (const Value& record : *records) {
        const Value* names = record.find("names");
        const Value* id = names ? names->find("uniqueId") : nullptr;
        if (!id || id->asString() != std::optional<std::string>(MovingObject::kMoonId)) continue;
        try {
            if (MovingObject::wholeObjectFault(MovingObjectCodable::decode(jsonFromValue(record)))) continue;
        } catch (const std::exception&) {
            continue;
        }
        MoonsSeen& seen = moonsSeen();
        std::lock_guard guard(seen.lock);
        if (seen.moon == MovingObject::moon()) seen.moonRecord = record;
        return;
    }
}

} // namespace

void MovingObject::loadMoons() {
    try {
        std::string url = AppSpecific::shared().moonDataLocalURL();
        if (url.empty()) throw OrvellaError("URL is nil");
        const std::string scheme = "file://";
        if (url.rfind(scheme, 0) == 0) url = url.substr(scheme.size());
        const std::filesystem::path path(url);
        auto bytes = readFile(path);
        if (!bytes)
            throw std::runtime_error("The file \"" + path.filename().string() + "\" couldn't be read.");
        replaceMoons(loadMovingObjectsWithData(*bytes));
        keepMoonRecord(*bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(std::string(e.what()));
    }
}

// ---- self-test ----

void MovingObject::test() {
    auto path = bundleResource("tests", "json");
    auto bytes = path ? readFile(*path) : std::nullopt;
    if (!bytes) {
        ORV_LOG_ERROR(std::string("Couldn't read the tests resource"));
        return;
    }
    nlohmann::json entries;
    try {
        entries = nlohmann::json::parse(*bytes);
        if (!entries.is_array()) throw std::runtime_error("not a list");
    } catch (const std::exception& e) {
        ORV_LOG_ERROR("Couldn't decode the tests resource: " + std::string(e.what()));
        return;
    }
    for (const auto& entry : entries) {
        try {
            const std::string id = entry.at("orvella_id").get<std::string>();
            auto object = std::dynamic_pointer_cast<MovingObject>(CelestialObject::findByUniqueId(id));
            if (!object) {
                ORV_LOG_ERROR("Couldn't load object named " + id);
                continue;
            }
            const auto& delta = entry.at("results").at("delta");
            if (!homePlanet() || delta.size() < 3) continue;
            const double jd = entry.at("jd").get<double>();
            const double degrees = 0.017453292519943295;
            Location observer(0, 0, homePlanet());
            observer.setWithLongitude(entry.at("observer").at("lon").get<double>() * degrees,
                                      entry.at("observer").at("lat").get<double>() * degrees);
            const Vec3d o = homePlanet()->positionAtTime(jd) + observer.positionAtTime(jd);
            const double magnitude = object->apparentMagnitudeAtTime(o, jd);
            const Vec3d expected =
                Vec3d(delta[0].get<double>(), delta[1].get<double>(), delta[2].get<double>()) *
                kLightYearsPerAU;
            const double angle = (object->positionAtTime(jd) - o).angle(expected);
            ORV_LOG_INFO(object->name() + " (" + object->systematicName + ")");
            ORV_LOG_INFO("  Magnitude error = " +
                         shortest(magnitude - entry.at("results").at("ap_mag").get<double>()) + "m");
            ORV_LOG_INFO("  Position error  = " + shortest(angle / 0.0002908882086657216) +
                         " minutes of arc");
        } catch (const std::exception& e) {
            ORV_LOG_ERROR("Self-test entry unreadable: " + std::string(e.what()));
        }
    }
}

} // namespace orvella
