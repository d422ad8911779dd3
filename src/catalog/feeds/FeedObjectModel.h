#pragma once
// What the feeds need of the sky object model, which sits above this module: make moving objects from a
// decoded file, and replace the global lists (each with one assignment). The object model installs its
// implementation at start-up; until then RecordFeedModel keeps the decoded records themselves.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/feeds/AsteroidsFile.h"
#include "catalog/feeds/CacheDownloader.h"
#include "catalog/feeds/ExoplanetRecord.h"
#include "catalog/feeds/FeedRecordChecks.h"

namespace orvella {

// A moving object made from a feed record, seen through the little the feeds use of it.
class FeedObject {
public:
    virtual ~FeedObject() = default;
    // The epoch of the object's orbit (a Julian date), when its orbit has one.
    virtual std::optional<double> orbitEpoch() const = 0;
    // Whether the object kept its record's data block (the comet feed names the thumbnail there).
    virtual bool hasDataRecord() const = 0;
    // The identifier of the body ("names.uniqueId").
    virtual std::string uniqueId() const = 0;
    virtual void setThumbnail(const std::string& name) = 0;
};

using FeedObjectList = std::vector<std::shared_ptr<FeedObject>>;

// The exoplanets the object model made from a feed's rows, on any thread, waiting to become the list.
class FeedExoplanets {
public:
    virtual ~FeedExoplanets() = default;
};

enum class MovingObjectKind { comets, satellites, asteroids, moons };

class FeedObjectModel {
public:
    virtual ~FeedObjectModel() = default;

    // One object per record of "objects" (or of "satellites" when "objects" is absent), in file order,
    // leaving out records that cannot become objects. Throws FeedDecodingError with "Incorrect version"
    // when the version is not 3, "No objects or satellites present" when both lists are absent, and a
    // decoding message when a record breaks the record format.
    virtual FeedObjectList movingObjectsFromFile(const AsteroidsFile& file) = 0;
    // The same from the file's bytes; by default the root is decoded here (AsteroidsFile::decode). A
    // model that decodes whole files itself overrides this.
    virtual FeedObjectList movingObjectsFromData(const std::string& bytes) {
        return movingObjectsFromFile(AsteroidsFile::decode(bytes));
    }
    // Replaces one global list. For the moons, the first object also becomes the Moon.
    virtual void replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) = 0;
    // Why a record of a file that decodes makes no whole object of the list `kind`, or nothing, with the
    // kind of the fault: the record checks of movingObjectRecordFault(), names with an identifier that is
    // no built-in body's (builtInBodyName()), an orbit. `earlierIds` are the identifiers of the records
    // taken before it in the same list, which its orbit may name as its parent. A model that makes objects
    // overrides this to make the record's object and look at it. Throws FeedDecodingError when the record
    // breaks the record format, which fails the whole file.
    virtual std::optional<RecordFault> recordFault(const Value& record, MovingObjectKind kind,
                                                   const std::set<std::string>& earlierIds) const;
    // The name of the built-in body (the Sun, a planet, a moon outside the moons list) whose identity a
    // record of the list `kind` would take with this identifier, or nothing. By default nothing.
    virtual std::optional<std::string> builtInBodyName(const std::string& id, MovingObjectKind kind) const;
    // The identifiers of the bodies of a list that the program needs whatever a feed says (the Moon): the
    // list keeps the version in use (neededBodyRecord(), else the copy in use's), whatever an answer holds
    // or leaves out of them.
    virtual std::vector<std::string> neededBodies(MovingObjectKind kind) const;
    // The record the program's body of a needed identifier was made from, when the model knows it.
    virtual std::optional<Value> neededBodyRecord(const std::string& id) const;
    virtual void replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) = 0;
    // The exoplanets of a feed's rows, made on any thread; by default they stay rows. A model that makes
    // objects of its own overrides this and replaceMadeExoplanets() together.
    virtual std::shared_ptr<FeedExoplanets> exoplanetsFromRecords(std::vector<ExoplanetRecord> exoplanets);
    // Replaces the list with what exoplanetsFromRecords() made (by default, through replaceExoplanets()).
    virtual void replaceMadeExoplanets(std::shared_ptr<FeedExoplanets> made);

    static FeedObjectModel& shared();
    // The installed model itself, for work that must know later whether it is still the one installed.
    static std::shared_ptr<FeedObjectModel> sharedModel();
    // Installs the object model's implementation; nullptr brings back a fresh RecordFeedModel.
    static void setShared(std::shared_ptr<FeedObjectModel> model);
};

// Makes the objects of a feed file ahead of the downloader that loads it at creation, on any thread, with
// the object model installed now: the next movingObjectsFromBytes of the same bytes under the same model
// takes them instead of making them again. A file that does not decode is left to that call, which
// reports why; here it gives false, with the reason in `failure` when one is given.
bool prepareMovingObjects(std::string bytes, std::string* failure = nullptr);
// The records of a download that may replace the list in use. A record counts as good only when the
// installed model makes a whole object of it (FeedObjectModel::recordFault()); one that fails is left out,
// and where the copy in use holds a record of the same identifier, that stored version takes its place,
// so a partly broken answer never takes a body away. A failing record whose identifier is itself unusable
// cannot be matched: then every body of the copy in use that the answer does not bring stays, in the place
// of the first such record. One record per identifier, and per satellite (satelliteIdentities(): a NORAD
// number, a COSPAR designation): the first good one is taken, later ones are left out. The bodies the
// model needs (neededBodies()) are the versions in use wherever the answer has them, and stay at the front
// when it leaves them out: the model's own record of the body (neededBodyRecord()), else the copy in use's
// good version; the answer's version is taken only when there is neither.
// The list is then checked as a whole, as it will be read: a kept version whose orbit names a body of the
// list goes after that body (the first place where it precedes it), and one that still names no body of
// the list, or that would repeat a satellite of the list, is not kept. So every accepted record becomes
// an object when the list is read, and nothing is counted as kept that is then left out.
struct AcceptedRecords {
    AsteroidsFile file;         // the answer's version and the accepted list, under the answer's key
    std::size_t taken = 0;      // records of the answer taken as they came
    std::size_t leftOut = 0;    // records of the answer that failed the checks or repeated an identifier
    std::size_t keptStored = 0; // stored versions (and versions in use) kept in their stead
    // The answer's records left out, by kind of fault; logLeftOut() writes their lines.
    LeftOutRecordsByKind leftOutRecords{"moving-object"};
    std::size_t answered = 0; // records of the answer
    // The stored copy of the accepted records: the root with the version and the one list.
    std::string json() const;
    // One line per kind of fault: how many of the answer's records were left out, the first few by name.
    void logLeftOut() const { leftOutRecords.log(answered); }
};
// `model` judges the records (the preparer's own, held for the whole download: the shared model may be
// replaced meanwhile); `answer` has version 3 and a list; `copyInUse` is asked for the copy in use only
// when a record fails, an identifier repeats or the list has bodies the model needs. Throws
// FeedDecodingError when a record breaks the record format.
AcceptedRecords acceptRecords(const FeedObjectModel& model, const AsteroidsFile& answer,
                              const std::function<std::optional<AsteroidsFile>()>& copyInUse,
                              MovingObjectKind kind);

// The objects a moving-object feed's preparer made of a download, with the model that made them, and
// what the stored copy is to hold when the download is taken: only the accepted records.
struct PreparedMovingObjects : CacheDownloader::PreparedData {
    std::shared_ptr<FeedObjectModel> model;
    FeedObjectList objects;
    std::string stored;
    const std::string* bytesToStore() const override { return &stored; }
};
// The preparer of a moving-object feed's downloads: the accepted records of the answer (with stored
// versions from the copy in use, read from `copyInUse` when no larger than `maxCopyBytes`), made into
// objects now through the model installed now; nullptr, with the failure logged, when the file does not
// decode or none of its records passes the checks.
std::shared_ptr<CacheDownloader::PreparedData>
prepareDownloadedMovingObjects(const std::string& bytes, MovingObjectKind kind,
                               const std::function<std::optional<std::filesystem::path>()>& copyInUse = {},
                               std::size_t maxCopyBytes = kMaxFeedFileBytes);
// The preparer above for a downloader of the list `kind`: its copy in use is its documents copy, else its
// built-in copy.
CacheDownloader::DataPreparer movingObjectsPreparer(const CacheDownloader& downloader, MovingObjectKind kind);
// The objects of a feed file for the downloader of the list `kind`: those `prepared` holds when the model
// that made them is still the one installed, else movingObjectsFromBytes(bytes), without the bodies that
// take a built-in body's identifier (FeedObjectModel::builtInBodyName(); one warning for the file).
// Nothing, with the failure logged, when the file does not decode.
std::optional<FeedObjectList>
movingObjectsForFeed(const std::string& bytes, const std::shared_ptr<CacheDownloader::PreparedData>& prepared,
                     MovingObjectKind kind);
// The objects of a copy of the list `kind` read at creation (the stored copy, or the built-in one), as
// movingObjectsForFeed() makes them without a download, where each record of the copy that becomes no
// object keeps the version of the built-in copy at `builtIn`, as a failing record of an answer keeps its
// stored version (acceptRecords()): a broken stored record never costs the sky a built-in body. The
// records left out are logged as the copy is read, the versions kept in one line. Nothing, with the
// failure logged, when the copy does not decode.
std::optional<FeedObjectList> movingObjectsForCopy(const std::string& bytes, MovingObjectKind kind,
                                                   const std::optional<std::filesystem::path>& builtIn);
// Forgets the prepared objects that nobody took.
void discardPreparedMovingObjects();

// The stand-in model: objects are the records as decoded JSON, checked for the keys every record needs
// ("data", "brightness" with its "model", "wikilinks"), the orbit's epoch read from a two-line element set.
class RecordFeedModel : public FeedObjectModel {
public:
    class Object : public FeedObject {
    public:
        explicit Object(Value record) : record_(std::move(record)) {}
        std::optional<double> orbitEpoch() const override;
        bool hasDataRecord() const override;
        void setThumbnail(const std::string& name) override;
        Value record() const;
        std::string uniqueId() const override;

    private:
        mutable std::mutex lock_;
        Value record_;
    };

    FeedObjectList movingObjectsFromFile(const AsteroidsFile& file) override;
    void replaceMovingObjects(MovingObjectKind kind, FeedObjectList objects) override;
    void replaceExoplanets(std::vector<ExoplanetRecord> exoplanets) override;

    FeedObjectList list(MovingObjectKind kind) const;
    std::vector<ExoplanetRecord> exoplanets() const;
    // The first object of the last accepted moon list.
    std::shared_ptr<FeedObject> moon() const;

private:
    mutable std::mutex lock_;
    FeedObjectList lists_[4];
    std::shared_ptr<FeedObject> moon_;
    std::vector<ExoplanetRecord> exoplanets_;
};

// Decodes a moving-object file and makes its objects through the shared model; throws FeedDecodingError.
FeedObjectList movingObjectsFromBytes(const std::string& bytes);

// Exoplanets that stay the rows they were made from: what the default exoplanetsFromRecords() gives.
class RecordExoplanets : public FeedExoplanets {
public:
    explicit RecordExoplanets(std::vector<ExoplanetRecord> records) : records(std::move(records)) {}
    std::vector<ExoplanetRecord> records;
};

// The epoch of a two-line element set's first line as a Julian date (UTC); nothing when unreadable.
std::optional<double> tleEpochJulianDate(const std::string& line1);

} // namespace orvella
