#include "catalog/feeds/FeedObjectModel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/Logger.h"
#include "foundation/SharedSlot.h"
#include "foundation/TakeOnceStore.h"

namespace orvella {

namespace {

SharedSlot<FeedObjectModel>& sharedSlot() {
    static SharedSlot<FeedObjectModel> slot;
    return slot;
}

bool isPresent(const Value* v) {
    return v && !v->isNull();
}

void requireDict(const Value& record, const std::string& key) {
    const Value* v = record.find(key);
    if (!isPresent(v) || !v->isDict())
        throw FeedDecodingError("Expected an object under \"" + key + "\" in a moving-object record");
}

// The checks that make a record decodable; a failure fails the whole file.
void checkRecord(const Value& record) {
    requireDict(record, "data");
    requireDict(record, "wikilinks");
    requireDict(record, "brightness");
    const Value* model = record.find("brightness")->find("model");
    if (!isPresent(model) || !model->isString())
        throw FeedDecodingError("No value associated with key \"model\" in \"brightness\"");
    if (const Value* names = record.find("names"); isPresent(names)) {
        const Value* unique = names->find("uniqueId");
        const Value* common = names->find("common");
        if (!names->isDict() || !isPresent(unique) || !unique->isString() || !isPresent(common) ||
            !common->isDict())
            throw FeedDecodingError("Expected \"common\" and \"uniqueId\" in \"names\"");
    }
    if (const Value* orbit = record.find("orbit"); isPresent(orbit)) {
        const Value* className = orbit->find("className");
        static const char* const known[] = {"OrbitKepler", "OrbitDE404", "OrbitSGP4"};
        bool ok = orbit->isDict() && isPresent(className) && className->isString();
        if (ok) {
            ok = false;
            for (const char* k : known)
                ok = ok || *className->asString() == k;
        }
        if (!ok) throw FeedDecodingError("Expected an orbit record with a known \"className\"");
    }
}

std::optional<double> numberAt(const Value& dict, const char* key) {
    const Value* v = dict.find(key);
    return v ? v->asNumber() : std::nullopt;
}

// Why a record holds values no real body has, or nothing.
std::optional<std::string> recordFault(const Value& record) {
    if (const Value* names = record.find("names"); isPresent(names)) {
        if (auto id = names->find("uniqueId")->asString())
            if (auto fault = nameFault(*id)) return fault;
        if (const ValueDict* common = names->find("common")->dict())
            for (const auto& [language, name] : *common)
                if (auto text = name.asString())
                    if (auto fault = nameFault(*text)) return fault;
    }
    const Value* orbit = record.find("orbit");
    if (isPresent(orbit) && orbit->find("className")->asString() == "OrbitKepler") {
        KeplerElements e;
        e.periapsisEpoch = numberAt(*orbit, "periapsisEpoch");
        e.periapsisDistance = numberAt(*orbit, "periapsisDistance");
        e.k = numberAt(*orbit, "k");
        e.eccentricity = numberAt(*orbit, "eccentricity");
        e.inclination = numberAt(*orbit, "inclination");
        e.argumentOfPerihelion = numberAt(*orbit, "argumentOfPerihelion");
        e.longitudeOfAscendingNode = numberAt(*orbit, "longitudeOfAscendingNode");
        e.orbitalPeriod = numberAt(*orbit, "orbitalPeriod");
        return keplerElementsFault(e);
    }
    return std::nullopt;
}

std::string recordName(const Value& record) {
    const Value* names = record.find("names");
    const Value* id = isPresent(names) ? names->find("uniqueId") : nullptr;
    return id ? id->asString().value_or("?") : "?";
}

double julianDayOfJanuary0(int year) {
    // Julian date of 0h UT on 1 January of the year, minus one day.
    int y = year - 1, m = 13;
    int a = y / 100;
    int b = 2 - a + a / 4;
    return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + 1 + b - 1524.5 - 1;
}

} // namespace

std::shared_ptr<FeedObjectModel> FeedObjectModel::sharedModel() {
    return sharedSlot().getOrMake([] { return std::make_shared<RecordFeedModel>(); });
}

FeedObjectModel& FeedObjectModel::shared() {
    return *sharedModel();
}

void FeedObjectModel::setShared(std::shared_ptr<FeedObjectModel> model) {
    sharedSlot().set(std::move(model));
}

std::shared_ptr<FeedExoplanets>
FeedObjectModel::exoplanetsFromRecords(std::vector<ExoplanetRecord> exoplanets) {
    return std::make_shared<RecordExoplanets>(std::move(exoplanets));
}

void FeedObjectModel::replaceMadeExoplanets(std::shared_ptr<FeedExoplanets> made) {
    // Objects another model made are not this model's to take: the list stays.
    if (auto* rows = dynamic_cast<RecordExoplanets*>(made.get())) replaceExoplanets(std::move(rows->records));
}

namespace {

struct PreparedObjects {
    std::shared_ptr<FeedObjectModel> model;
    FeedObjectList objects;
};

TakeOnceStore<std::string, PreparedObjects>& preparedObjects() {
    static auto* prepared = new TakeOnceStore<std::string, PreparedObjects>(); // lives for the whole run
    return *prepared;
}

} // namespace

bool prepareMovingObjects(std::string bytes, std::string* failure) {
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    FeedObjectList objects;
    try {
        objects = model->movingObjectsFromData(bytes);
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    }
    preparedObjects().put(std::move(bytes), {std::move(model), std::move(objects)});
    return true;
}

std::shared_ptr<CacheDownloader::PreparedData> prepareDownloadedMovingObjects(const std::string& bytes) {
    auto prepared = std::make_shared<PreparedMovingObjects>();
    prepared->model = FeedObjectModel::sharedModel();
    try {
        prepared->objects = prepared->model->movingObjectsFromData(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return nullptr;
    }
    return prepared;
}

std::optional<FeedObjectList>
movingObjectsForFeed(const std::string& bytes,
                     const std::shared_ptr<CacheDownloader::PreparedData>& prepared) {
    try {
        if (auto* made = dynamic_cast<PreparedMovingObjects*>(prepared.get());
            made && made->model == FeedObjectModel::sharedModel())
            return std::move(made->objects);
        return movingObjectsFromBytes(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return std::nullopt;
    }
}

void discardPreparedMovingObjects() {
    preparedObjects().clear();
}

FeedObjectList movingObjectsFromBytes(const std::string& bytes) {
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    if (auto prepared =
            preparedObjects().take(bytes, [&](const PreparedObjects& p) { return p.model == model; }))
        return std::move(prepared->objects);
    return model->movingObjectsFromData(bytes);
}

std::optional<double> tleEpochJulianDate(const std::string& line1) {
    if (line1.size() < 32 || line1[0] != '1') return std::nullopt;
    std::string yy = line1.substr(18, 2);
    std::string day = line1.substr(20, 12);
    if (!std::isdigit(static_cast<unsigned char>(yy[0])) || !std::isdigit(static_cast<unsigned char>(yy[1])))
        return std::nullopt;
    char* end = nullptr;
    double dayOfYear = std::strtod(day.c_str(), &end);
    if (end == day.c_str() || !std::isfinite(dayOfYear) || dayOfYear < 1 || dayOfYear >= 367)
        return std::nullopt;
    int y = std::stoi(yy);
    int year = y < 57 ? 2000 + y : 1900 + y;
    return julianDayOfJanuary0(year) + dayOfYear;
}

std::optional<double> RecordFeedModel::Object::orbitEpoch() const {
    std::lock_guard guard(lock_);
    const Value* orbit = record_.find("orbit");
    if (!orbit) return std::nullopt;
    const Value* className = orbit->find("className");
    const Value* line1 = orbit->find("line1");
    if (!className || className->asString() != "OrbitSGP4" || !line1 || !line1->isString())
        return std::nullopt;
    return tleEpochJulianDate(*line1->asString());
}

bool RecordFeedModel::Object::hasDataRecord() const {
    std::lock_guard guard(lock_);
    const Value* data = record_.find("data");
    return data && data->isDict();
}

void RecordFeedModel::Object::setThumbnail(const std::string& name) {
    std::lock_guard guard(lock_);
    if (ValueDict* root = record_.dict())
        if (auto it = root->find("data"); it != root->end())
            if (ValueDict* data = it->second.dict()) (*data)["thumbnail"] = name;
}

Value RecordFeedModel::Object::record() const {
    std::lock_guard guard(lock_);
    return record_;
}

std::string RecordFeedModel::Object::uniqueId() const {
    std::lock_guard guard(lock_);
    const Value* names = record_.find("names");
    const Value* id = names ? names->find("uniqueId") : nullptr;
    return id ? id->asString().value_or("") : "";
}

FeedObjectList RecordFeedModel::movingObjectsFromFile(const AsteroidsFile& file) {
    if (file.version != 3) throw FeedDecodingError("Incorrect version");
    if (!file.objects && !file.satellites) throw FeedDecodingError("No objects or satellites present");
    const ValueList& records = file.objects ? *file.objects : *file.satellites;
    for (const Value& record : records)
        checkRecord(record); // all or nothing
    FeedObjectList objects;
    LeftOutRecords leftOut("moving-object");
    for (const Value& record : records) {
        if (!isPresent(record.find("names"))) continue;
        if (auto fault = recordFault(record)) {
            leftOut.add(recordName(record), *fault);
            continue;
        }
        if (!isPresent(record.find("orbit"))) {
            ORV_LOG_ERROR("Couldn't load orbit");
            continue;
        }
        objects.push_back(std::make_shared<Object>(record));
    }
    leftOut.log(records.size());
    return objects;
}

void RecordFeedModel::replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) {
    std::lock_guard guard(lock_);
    if (kind == MovingObjectKind::moons && !objects.empty()) moon_ = objects.front();
    lists_[static_cast<int>(kind)] = std::move(objects);
}

void RecordFeedModel::replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) {
    std::lock_guard guard(lock_);
    exoplanets_ = std::move(exoplanets);
}

FeedObjectList RecordFeedModel::list(MovingObjectKind kind) const {
    std::lock_guard guard(lock_);
    return lists_[static_cast<int>(kind)];
}

std::vector<ExoplanetRecord> RecordFeedModel::exoplanets() const {
    std::lock_guard guard(lock_);
    return exoplanets_;
}

std::shared_ptr<FeedObject> RecordFeedModel::moon() const {
    std::lock_guard guard(lock_);
    return moon_;
}

} // namespace orvella
