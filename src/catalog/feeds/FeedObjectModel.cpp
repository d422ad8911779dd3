#include "catalog/feeds/FeedObjectModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "catalog/feeds/FeedRecordChecks.h"
#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Json.h"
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

std::optional<std::string> FeedObjectModel::recordFault(const Value& record, MovingObjectKind kind,
                                                        const std::set<std::string>&) const {
    checkRecord(record);
    if (auto fault = movingObjectRecordFault(record)) return fault;
    const Value* names = record.find("names");
    if (!isPresent(names)) return std::string("the record has no names");
    const std::optional<std::string> id = names->find("uniqueId")->asString();
    if (!id || id->empty()) return std::string("the record has no identifier");
    if (auto body = builtInBodyName(*id, kind)) return "the identifier of " + *body;
    if (!isPresent(record.find("orbit"))) return std::string("the record has no orbit");
    return std::nullopt;
}

std::optional<std::string> FeedObjectModel::builtInBodyName(const std::string&, MovingObjectKind) const {
    return std::nullopt;
}

std::vector<std::string> FeedObjectModel::neededBodies(MovingObjectKind) const {
    return {};
}

std::optional<Value> FeedObjectModel::neededBodyRecord(const std::string&) const {
    return std::nullopt;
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

namespace {

// The identifier a record is matched by: its "names.uniqueId" when that is a usable name.
std::optional<std::string> usableId(const Value& record) {
    const Value* names = record.find("names");
    const Value* id = names && names->isDict() ? names->find("uniqueId") : nullptr;
    std::optional<std::string> text = id ? id->asString() : std::nullopt;
    if (!text || text->empty() || nameFault(*text)) return std::nullopt;
    return text;
}

const char* listKey(const AsteroidsFile& file) {
    return file.objects ? "objects" : "satellites";
}

} // namespace

std::string AcceptedRecords::json() const {
    const ValueList& records = file.objects ? *file.objects : *file.satellites;
    return toJson(Value(ValueDict{{"version", Value(file.version)}, {listKey(file), Value(records)}}));
}

AcceptedRecords acceptRecords(const FeedObjectModel& model, const AsteroidsFile& answer,
                              const std::function<std::optional<AsteroidsFile>()>& copyInUse,
                              MovingObjectKind kind) {
    const ValueList& records = answer.objects ? *answer.objects : *answer.satellites;
    AcceptedRecords accepted;
    accepted.file.version = answer.version;
    ValueList list;
    list.reserve(records.size());

    // The object model judges every record; a good record whose identifier an earlier good record took
    // is a repeat.
    std::vector<std::optional<std::string>> faults(records.size());
    std::vector<std::optional<std::string>> ids(records.size());
    std::vector<bool> repeated(records.size(), false);
    std::set<std::string> present; // the identifiers of the list so far, and of the answer's good records
    for (std::size_t i = 0; i < records.size(); ++i) {
        interruptionPoint();
        faults[i] = model.recordFault(records[i], kind, present);
        ids[i] = usableId(records[i]);
        if (!faults[i] && ids[i]) repeated[i] = !present.insert(*ids[i]).second;
    }
    const std::vector<std::string> neededList = model.neededBodies(kind);
    const std::set<std::string> needed(neededList.begin(), neededList.end());
    // The model's own records of the bodies it needs: the versions in use, whatever the copies hold.
    std::map<std::string, Value> inUse;
    for (const std::string& id : neededList)
        if (auto record = model.neededBodyRecord(id)) inUse.emplace(id, std::move(*record));
    const bool anyFault =
        std::any_of(faults.begin(), faults.end(), [](const auto& f) { return f.has_value(); });
    const bool anyRepeat = std::find(repeated.begin(), repeated.end(), true) != repeated.end();

    // The stored versions by identifier, in the order of the copy in use.
    std::vector<std::pair<std::string, const Value*>> stored;
    std::map<std::string, const Value*> storedById;
    std::set<std::string> storedIds;
    std::optional<AsteroidsFile> copy;
    if ((anyFault || anyRepeat || inUse.size() < needed.size()) && copyInUse) copy = copyInUse();
    if (copy && copy->version == answer.version && (copy->objects || copy->satellites))
        for (const Value& record : copy->objects ? *copy->objects : *copy->satellites) {
            interruptionPoint();
            auto id = usableId(record);
            if (!id || storedById.count(*id)) continue;
            std::optional<std::string> fault;
            try {
                fault = model.recordFault(record, kind, storedIds);
            } catch (const std::exception& e) {
                fault = e.what();
            }
            if (fault) continue;
            storedIds.insert(*id);
            storedById.emplace(*id, &record);
            stored.emplace_back(*id, &record);
        }

    // A body the program needs is the version in use, wherever the answer has it: the model's record, else
    // the copy in use's; the answer's own version only when there is neither.
    auto neededVersion = [&](const std::string& id) -> const Value* {
        if (!needed.count(id)) return nullptr;
        if (auto it = inUse.find(id); it != inUse.end()) return &it->second;
        auto it = storedById.find(id);
        return it == storedById.end() ? nullptr : it->second;
    };
    for (const std::string& id : neededList)
        if (const Value* record = neededVersion(id); record && present.insert(id).second) {
            // Left out by the answer: it stays, at the front.
            list.push_back(*record);
            ++accepted.keptStored;
        }

    LeftOutRecords leftOut("moving-object");
    LeftOutRecords repeats("moving-object", "whose identifier an earlier record has");
    std::optional<std::size_t> unmatchedAt;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::optional<std::string>& id = ids[i];
        if (repeated[i]) {
            repeats.add(*id, "a repeat");
            ++accepted.leftOut;
            continue;
        }
        if (!faults[i]) {
            const Value* kept = id ? neededVersion(*id) : nullptr;
            if (kept && !(*kept == records[i])) {
                list.push_back(*kept);
                ++accepted.keptStored;
            } else {
                list.push_back(records[i]);
                ++accepted.taken;
            }
            continue;
        }
        leftOut.add(id ? *id : std::string("?"), *faults[i]);
        ++accepted.leftOut;
        if (!id) {
            if (!unmatchedAt) unmatchedAt = list.size();
            continue;
        }
        if (auto it = storedById.find(*id); it != storedById.end() && present.insert(*id).second) {
            list.push_back(*it->second);
            ++accepted.keptStored;
        }
    }
    if (unmatchedAt) {
        ValueList unmatched;
        for (const auto& [id, record] : stored)
            if (present.insert(id).second) unmatched.push_back(*record);
        accepted.keptStored += unmatched.size();
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(*unmatchedAt), unmatched.begin(),
                    unmatched.end());
    }
    leftOut.log(records.size());
    repeats.log(records.size());
    (answer.objects ? accepted.file.objects : accepted.file.satellites) = std::move(list);
    return accepted;
}

std::shared_ptr<CacheDownloader::PreparedData>
prepareDownloadedMovingObjects(const std::string& bytes, MovingObjectKind kind,
                               const std::function<std::optional<std::filesystem::path>()>& copyInUse,
                               std::size_t maxCopyBytes) {
    auto prepared = std::make_shared<PreparedMovingObjects>();
    prepared->model = FeedObjectModel::sharedModel();
    try {
        AsteroidsFile answer = AsteroidsFile::decode(bytes);
        if (answer.version != 3 || (!answer.objects && !answer.satellites)) {
            // The model names the fault.
            prepared->objects = prepared->model->movingObjectsFromFile(answer);
            return prepared;
        }
        auto readCopy = [&]() -> std::optional<AsteroidsFile> {
            std::optional<std::filesystem::path> path = copyInUse ? copyInUse() : std::nullopt;
            if (!path) return std::nullopt;
            if (auto size = regularFileSize(*path); !size || *size > maxCopyBytes) return std::nullopt;
            auto copy = readFile(*path);
            if (!copy) return std::nullopt;
            try {
                return AsteroidsFile::decode(*copy);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        AcceptedRecords accepted = acceptRecords(*prepared->model, answer, readCopy, kind);
        answer = AsteroidsFile{};
        if (accepted.taken == 0 && accepted.leftOut > 0)
            throw FeedDecodingError("None of the " + std::to_string(accepted.leftOut) +
                                    " records of the answer passes the checks: refused");
        prepared->stored = accepted.json();
        // Said only once the answer is taken: it may yet be refused whole.
        if (accepted.keptStored > 0)
            prepared->noteWhenTaken = "Kept the stored version of " + std::to_string(accepted.keptStored) +
                                      " moving-object records in place of the answer's";
        // Only the accepted records become objects: when the list differs from the answer, from what will
        // be stored.
        const bool asAnswered = accepted.leftOut == 0 && accepted.keptStored == 0;
        prepared->objects = prepared->model->movingObjectsFromData(asAnswered ? bytes : prepared->stored);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return nullptr;
    }
    return prepared;
}

CacheDownloader::DataPreparer movingObjectsPreparer(const CacheDownloader& downloader,
                                                    MovingObjectKind kind) {
    std::filesystem::path documents = downloader.documentsPath();
    std::optional<std::filesystem::path> builtIn = downloader.bundlePath();
    std::size_t limit = downloader.maxFileBytes();
    auto copyInUse = [documents, builtIn]() -> std::optional<std::filesystem::path> {
        std::error_code ec;
        if (std::filesystem::is_regular_file(documents, ec)) return documents;
        return builtIn;
    };
    return [copyInUse, limit, kind](const std::string& bytes) {
        return prepareDownloadedMovingObjects(bytes, kind, copyInUse, limit);
    };
}

std::optional<FeedObjectList>
movingObjectsForFeed(const std::string& bytes, const std::shared_ptr<CacheDownloader::PreparedData>& prepared,
                     MovingObjectKind kind) {
    FeedObjectList objects;
    std::shared_ptr<FeedObjectModel> model = FeedObjectModel::sharedModel();
    try {
        if (auto* made = dynamic_cast<PreparedMovingObjects*>(prepared.get()); made && made->model == model)
            objects = std::move(made->objects);
        else
            objects = movingObjectsFromBytes(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR(e.what());
        return std::nullopt;
    }
    // A stored copy is judged as strictly as an answer: no body of it takes a built-in body's identity.
    LeftOutRecords builtIn("moving-object", "whose identifier is a built-in body's");
    const std::size_t total = objects.size();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::shared_ptr<FeedObject>& object) {
                                     const std::string id = object->uniqueId();
                                     auto body = model->builtInBodyName(id, kind);
                                     if (body) builtIn.add(id, "the identifier of " + *body);
                                     return body.has_value();
                                 }),
                  objects.end());
    builtIn.log(total);
    return objects;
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
    LeftOutRecords orbitless("moving-object", "whose orbit couldn't be loaded");
    LeftOutRecords repeats("moving-object", "whose identifier an earlier record has");
    std::set<std::string> ids;
    for (const Value& record : records) {
        if (!isPresent(record.find("names"))) continue;
        if (auto fault = movingObjectRecordFault(record)) {
            leftOut.add(recordName(record), *fault);
            continue;
        }
        if (!isPresent(record.find("orbit"))) {
            orbitless.add(recordName(record), "the record has no orbit");
            continue;
        }
        if (!ids.insert(recordName(record)).second) {
            repeats.add(recordName(record), "a repeat");
            continue;
        }
        objects.push_back(std::make_shared<Object>(record));
    }
    leftOut.log(records.size());
    orbitless.log(records.size());
    repeats.log(records.size());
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
