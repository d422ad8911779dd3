#include "catalog/feeds/FeedObjectModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <set>
#include <utility>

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

std::optional<RecordFault> FeedObjectModel::recordFault(const Value& record, MovingObjectKind kind,
                                                        const std::set<std::string>&) const {
    checkRecord(record);
    if (auto fault = movingObjectRecordFault(record))
        return RecordFault{RecordFaultKind::impossibleValues, *fault};
    const Value* names = record.find("names");
    if (!isPresent(names)) return RecordFault{RecordFaultKind::impossibleValues, "the record has no names"};
    const std::optional<std::string> id = names->find("uniqueId")->asString();
    if (!id || id->empty())
        return RecordFault{RecordFaultKind::impossibleValues, "the record has no identifier"};
    if (auto body = builtInBodyName(*id, kind))
        return RecordFault{RecordFaultKind::builtInIdentity, "the identifier of " + *body};
    if (!isPresent(record.find("orbit")))
        return RecordFault{RecordFaultKind::noOrbit, "the record has no orbit"};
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

// The body a record's orbit names as its parent, when it names one.
std::optional<std::string> parentIdOf(const Value& record) {
    const Value* orbit = record.find("orbit");
    const Value* parent = orbit && orbit->isDict() ? orbit->find("parentId") : nullptr;
    return parent ? parent->asString() : std::nullopt;
}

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
    // Written record by record, with an interruption point after each, as toJson() writes the whole root
    // (its keys in order: the list's key comes before "version"): the text of a large list is not made as
    // one document that a quit would wait for.
    const ValueList& records = file.objects ? *file.objects : *file.satellites;
    std::string text = "{\"" + std::string(listKey(file)) + "\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i) text += ',';
        text += toJson(records[i]);
        interruptionPoint();
    }
    text += "],\"version\":" + toJson(Value(file.version)) + "}";
    return text;
}

AcceptedRecords acceptRecords(const FeedObjectModel& model, const AsteroidsFile& answer,
                              const std::function<std::optional<AsteroidsFile>()>& copyInUse,
                              MovingObjectKind kind) {
    const ValueList& records = answer.objects ? *answer.objects : *answer.satellites;
    AcceptedRecords accepted;
    accepted.file.version = answer.version;
    accepted.answered = records.size();

    // The object model judges every record; a good record whose identifier, NORAD number or COSPAR
    // designation an earlier good record took is a repeat.
    std::vector<std::optional<RecordFault>> faults(records.size());
    std::vector<std::optional<std::string>> ids(records.size());
    std::set<std::string> present;    // the identifiers of the list so far, and of the answer's good records
    std::set<std::string> satellites; // the NORAD numbers and COSPAR designations of the answer's good ones
    for (std::size_t i = 0; i < records.size(); ++i) {
        interruptionPoint();
        faults[i] = model.recordFault(records[i], kind, present);
        ids[i] = usableId(records[i]);
        if (faults[i] || !ids[i]) continue;
        const std::vector<SatelliteIdentity> identities = satelliteIdentities(records[i]);
        if (present.count(*ids[i])) {
            faults[i] = RecordFault{RecordFaultKind::repeat, "a repeat"};
        } else if (auto fault = repeatedIdentityFault(identities, satellites)) {
            faults[i] = RecordFault{RecordFaultKind::repeat, *fault};
        } else {
            present.insert(*ids[i]);
            for (const SatelliteIdentity& identity : identities)
                satellites.insert(identity.key);
        }
    }
    const std::vector<std::string> neededList = model.neededBodies(kind);
    const std::set<std::string> needed(neededList.begin(), neededList.end());
    // The model's own records of the bodies it needs: the versions in use, whatever the copies hold.
    std::map<std::string, Value> inUse;
    for (const std::string& id : neededList)
        if (auto record = model.neededBodyRecord(id)) inUse.emplace(id, std::move(*record));
    const bool anyFault =
        std::any_of(faults.begin(), faults.end(), [](const auto& f) { return f.has_value(); });

    // The stored versions by identifier, in the order of the copy in use.
    std::vector<std::pair<std::string, const Value*>> stored;
    std::map<std::string, const Value*> storedById;
    std::set<std::string> storedIds;
    FreedElsewhere<std::optional<AsteroidsFile>> copyHolder;
    std::optional<AsteroidsFile>& copy = copyHolder.value;
    if ((anyFault || inUse.size() < needed.size()) && copyInUse) copy = copyInUse();
    if (copy && copy->version == answer.version && (copy->objects || copy->satellites))
        for (const Value& record : copy->objects ? *copy->objects : *copy->satellites) {
            interruptionPoint();
            auto id = usableId(record);
            if (!id || storedById.count(*id)) continue;
            bool good = false;
            try {
                good = !model.recordFault(record, kind, storedIds);
            } catch (const std::exception&) {
            }
            if (!good) continue;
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
    // The list as the answer makes it: its good records, and the versions kept in place of the others.
    struct Entry {
        Value record;
        bool kept; // a stored version or a version in use, not the answer's record
    };
    // Copies of records: freed elsewhere, also when the work is given up.
    FreedElsewhere<std::vector<Entry>> mergedHolder;
    std::vector<Entry>& merged = mergedHolder.value;
    merged.reserve(records.size());
    for (const std::string& id : neededList)
        if (const Value* record = neededVersion(id); record && present.insert(id).second)
            merged.push_back({*record, true}); // left out by the answer: it stays, at the front
    std::optional<std::size_t> unmatchedAt;
    for (std::size_t i = 0; i < records.size(); ++i) {
        interruptionPoint();
        const std::optional<std::string>& id = ids[i];
        if (!faults[i]) {
            const Value* kept = id ? neededVersion(*id) : nullptr;
            if (kept && !(*kept == records[i])) {
                merged.push_back({*kept, true});
            } else {
                merged.push_back({records[i], false});
                ++accepted.taken;
            }
            continue;
        }
        accepted.leftOutRecords.add(id ? *id : std::string("?"), *faults[i]);
        ++accepted.leftOut;
        if (faults[i]->kind == RecordFaultKind::repeat) continue;
        if (!id) {
            if (!unmatchedAt) unmatchedAt = merged.size();
            continue;
        }
        if (auto it = storedById.find(*id); it != storedById.end() && present.insert(*id).second)
            merged.push_back({*it->second, true});
    }
    if (unmatchedAt) {
        std::vector<Entry> unmatched;
        for (const auto& [id, record] : stored)
            if (present.insert(id).second) unmatched.push_back({*record, true});
        merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(*unmatchedAt),
                      std::make_move_iterator(unmatched.begin()), std::make_move_iterator(unmatched.end()));
    }

    // The list as a whole, as it will be read. The answer's records taken are whole bodies there: their
    // parents are earlier good records of the answer. A kept version was judged in the copy in use, among
    // that copy's records: here its orbit's parent must precede it, so it waits for the record of that
    // identifier and follows it; one whose parent never comes, or that repeats a satellite of the list, is
    // not kept.
    FreedElsewhere<ValueList> listHolder;
    ValueList& list = listHolder.value;
    list.reserve(merged.size());
    if (std::none_of(merged.begin(), merged.end(), [](const Entry& entry) { return entry.kept; })) {
        for (Entry& entry : merged)
            list.push_back(std::move(entry.record));
        (answer.objects ? accepted.file.objects : accepted.file.satellites) = std::move(list);
        return accepted;
    }
    std::set<std::string> satellitesInList;
    for (const Entry& entry : merged)
        if (!entry.kept)
            for (const SatelliteIdentity& identity : satelliteIdentities(entry.record))
                satellitesInList.insert(identity.key);
    std::set<std::string> placed;
    std::map<std::string, std::vector<Value>> waiting; // kept versions by the parent their orbit names
    auto place = [&](Value record, bool kept) {
        std::deque<std::pair<Value, bool>> ready;
        ready.emplace_back(std::move(record), kept);
        while (!ready.empty()) {
            auto [next, nextKept] = std::move(ready.front());
            ready.pop_front();
            if (auto id = usableId(next)) {
                placed.insert(*id);
                if (auto it = waiting.find(*id); it != waiting.end()) {
                    for (Value& follower : it->second)
                        ready.emplace_back(std::move(follower), true);
                    waiting.erase(it);
                }
            }
            accepted.keptStored += nextKept;
            list.push_back(std::move(next));
        }
    };
    for (Entry& entry : merged) {
        interruptionPoint();
        if (!entry.kept) {
            place(std::move(entry.record), false);
            continue;
        }
        const std::vector<SatelliteIdentity> identities = satelliteIdentities(entry.record);
        if (repeatedIdentityFault(identities, satellitesInList)) continue;
        for (const SatelliteIdentity& identity : identities)
            satellitesInList.insert(identity.key);
        const std::optional<std::string> parent = parentIdOf(entry.record);
        bool whole = !parent || placed.count(*parent);
        if (!whole) {
            // A body of the whole run, or none the list has yet.
            try {
                whole = !model.recordFault(entry.record, kind, placed);
            } catch (const std::exception&) {
            }
        }
        if (whole)
            place(std::move(entry.record), true);
        else
            waiting[*parent].push_back(std::move(entry.record));
    }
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
        // The decoded answer and the accepted list are freed elsewhere, however this ends: a quit never
        // waits for millions of small allocations to be freed.
        FreedElsewhere<AsteroidsFile> answerHolder(AsteroidsFile::decode(bytes));
        AsteroidsFile& answer = answerHolder.value;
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
        FreedElsewhere<AcceptedRecords> acceptedHolder(
            acceptRecords(*prepared->model, answer, readCopy, kind));
        const AcceptedRecords& accepted = acceptedHolder.value;
        accepted.logLeftOut();
        ORV_LOG_INFO("  checked the " + std::to_string(accepted.answered) + " records of the answer");
        freeElsewhere(std::exchange(answer, AsteroidsFile{}));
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
    LeftOutRecords builtIn("moving-object", leftOutReason(RecordFaultKind::builtInIdentity));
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

std::optional<FeedObjectList> movingObjectsForCopy(const std::string& bytes, MovingObjectKind kind,
                                                   const std::optional<std::filesystem::path>& builtIn) {
    std::optional<FeedObjectList> objects = movingObjectsForFeed(bytes, nullptr, kind);
    if (!objects || !builtIn) return objects;
    try {
        // Only a copy that lost records is looked at again.
        const AsteroidsFile copy = AsteroidsFile::decode(bytes);
        if (copy.version != 3 || (!copy.objects && !copy.satellites)) return objects;
        const ValueList& records = copy.objects ? *copy.objects : *copy.satellites;
        if (objects->size() >= records.size()) return objects;
        auto readBuiltIn = [&]() -> std::optional<AsteroidsFile> {
            auto text = readFile(*builtIn);
            if (!text) return std::nullopt;
            try {
                return AsteroidsFile::decode(*text);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        // The copy's records left out were logged as it was read: only what is kept is said here.
        const AcceptedRecords accepted = acceptRecords(FeedObjectModel::shared(), copy, readBuiltIn, kind);
        if (accepted.keptStored == 0) return objects;
        std::optional<FeedObjectList> mended = movingObjectsForFeed(accepted.json(), nullptr, kind);
        if (!mended) return objects;
        ORV_LOG_INFO("Kept the built-in version of " + std::to_string(accepted.keptStored) +
                     " moving-object records in place of the stored copy's");
        return mended;
    } catch (const std::exception& e) {
        // The copy as read stays.
        ORV_LOG_ERROR(e.what());
        return objects;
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
    LeftOutRecordsByKind leftOut("moving-object");
    std::set<std::string> ids;
    std::set<std::string> satellites; // the NORAD numbers and COSPAR designations taken
    for (const Value& record : records) {
        if (!isPresent(record.find("names"))) continue;
        if (auto fault = movingObjectRecordFault(record)) {
            leftOut.add(recordName(record), {RecordFaultKind::impossibleValues, *fault});
            continue;
        }
        if (!isPresent(record.find("orbit"))) {
            leftOut.add(recordName(record), {RecordFaultKind::noOrbit, "the record has no orbit"});
            continue;
        }
        const std::vector<SatelliteIdentity> identities = satelliteIdentities(record);
        std::optional<std::string> repeat;
        if (ids.count(recordName(record)))
            repeat = "a repeat";
        else
            repeat = repeatedIdentityFault(identities, satellites);
        if (repeat) {
            leftOut.add(recordName(record), {RecordFaultKind::repeat, *repeat});
            continue;
        }
        ids.insert(recordName(record));
        for (const SatelliteIdentity& identity : identities)
            satellites.insert(identity.key);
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
