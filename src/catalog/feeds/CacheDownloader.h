#pragma once
// The refreshable copy of one data file from the data server. At creation the last accepted download is
// loaded from the documents folder (only when the application version has not changed since), else the
// built-in copy from the resources; then a repeating timer on the main queue fetches the file again every
// `secondsBeforeRedownload`, counting from the server's last change of the copy. Every accepted download
// is stored atomically in the documents folder with the server's "Last-Modified" time (a time ahead of the
// clock is taken as now). Nothing is stored
// unless the subclass's processData() accepted it, so a bad answer never replaces a good copy, and what is
// stored is what the subclass accepted (PreparedData::bytesToStore()). An answer is
// unpacked (at most maxFileBytes()), decoded (dataPreparer()) and written beside the documents copy on a
// background queue; only taking it into the model, putting its written copy in place and the callback
// happen on the main queue. Whatever a feed's decoding throws,
// there or at creation, is logged and taken as a refusal: a feed never ends the program.
// A feed never holds up the end of the run: once the application announces its end
// (applicationWillTerminate), an answer to a request made before is given up wherever it is, taking
// nothing into the model and storing nothing. Its preparation on the background queue runs under an
// InterruptionScope (foundation/Interruption.h) and stops at the next interruption point: between the
// records it checks and between the parts of the documents and files it reads and writes; a copy written
// for an answer given up is removed, the stored copy left whole.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "foundation/FileUtil.h"
#include "foundation/Value.h"
#include "platform/HttpClient.h"
#include "platform/Timer.h"

namespace orvella {

class CacheDownloader {
public:
    // `changed` is true only when new data was downloaded, accepted and stored.
    using UpdateCallback = std::function<void(std::optional<HttpError> error, bool changed)>;

    // The age that stands for "no current copy".
    static constexpr std::int64_t kNoAge = std::numeric_limits<std::int64_t>::max();

    virtual ~CacheDownloader();
    CacheDownloader(const CacheDownloader&) = delete;
    CacheDownloader& operator=(const CacheDownloader&) = delete;

    // The refresh timer: absent until creation has scheduled it (the one-shot timer of the first
    // download, then the repeating one).
    const std::shared_ptr<Timer>& timer() const { return timer_; }
    // Age in seconds of the documents copy loaded at creation; kNoAge when none was loaded from there.
    std::int64_t dataAge() const { return dataAge_; }
    const std::string& fileName() const { return fileName_; }
    // The feed's address; absent when no valid address was given (then updates do nothing).
    const std::optional<std::string>& url() const { return url_; }

    // Loads the documents copy through processData() when "lastVersionRun" equals this version; otherwise
    // removes that copy. True when a copy was accepted.
    bool useDocumentsData();
    // Loads the built-in copy through processData(). True when it was accepted.
    bool useBundleData();

    // Downloads the whole file (ignoring the copy's date) and processes it. update() is also the timer's
    // action.
    void update();
    void timedUpdateWithTimer(Timer& timer);
    void updateWithCallback(UpdateCallback callback);
    // Unless `force`, asks only for a file newer than the documents copy.
    void updateWithForce(bool force, UpdateCallback callback);

    std::filesystem::path documentsPath() const;
    std::optional<std::filesystem::path> bundlePath() const;
    // The copy that creation loads first for `fileName`: the documents copy when "lastVersionRun" equals
    // this version and the copy exists, else the built-in one; absent when there is neither.
    static std::optional<std::filesystem::path> copyLoadedAtCreation(const std::string& fileName);
    // Seconds since the file's modification, truncated; kNoAge when it cannot be read.
    static std::int64_t ageOfFile(const std::filesystem::path& path);
    // The documents copy's modification date; the distant past when there is none.
    Date dateOfDocumentsFile() const;

    // Turns the file's bytes (already decompressed) into the model's objects; true when accepted. It must
    // leave the model as it was when it rejects the bytes, and log why.
    virtual bool processData(const std::string& bytes) = 0;

    // What a subclass made of a download's bytes on the feeds' background queue, handed with them to
    // processPrepared() on the main queue. It travels with the answer only: nothing waits for it
    // anywhere else, so an answer dropped on the way (its downloader gone) leaves nothing behind.
    class PreparedData {
    public:
        virtual ~PreparedData() = default;
        // What the documents copy is to hold when the download is taken; nullptr: the bytes as they came.
        virtual const std::string* bytesToStore() const { return nullptr; }
        // A line for the log once the download is taken (what it kept of the copy in use): never for a
        // download that is refused after all.
        std::string noteWhenTaken;
    };
    // What runs on the feeds' background queue with the (decompressed) bytes of a download before they
    // reach the main queue, so that the slow part of decoding never holds up the main queue; nullptr
    // refuses the download, with the reason logged. It must not reach this downloader, which may be gone
    // by then. None by default.
    using DataPreparer = std::function<std::shared_ptr<PreparedData>(const std::string& bytes)>;
    virtual DataPreparer dataPreparer() const;
    // Takes a download into the model with what dataPreparer() made of it (nullptr when there is no
    // preparer); by default processData(bytes).
    virtual bool processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>& prepared);

    // The largest file this feed takes, decompressed: a larger download, or a larger stored copy, is
    // refused by its size before it is read. A download whose bytesToStore() would pass it is refused
    // too (the stored copy kept), so nothing is stored that the next start would not read.
    // kMaxFeedFileBytes unless the feed knows a smaller bound.
    virtual std::size_t maxFileBytes() const;

    // How many records the list this feed last accepted holds; none before the first.
    std::optional<std::size_t> countInUse() const { return countInUse_; }

protected:
    // A downloader with a file name only: no address, nothing loaded, no timer.
    explicit CacheDownloader(std::string fileName);
    // A working downloader; the subclass calls start() at the end of its own constructor, once
    // processData() can run.
    CacheDownloader(std::string fileName, const std::string& url, double secondsBeforeRedownload);

    // Loads the documents or the built-in copy and schedules the refresh timer on the main queue.
    void start();

    // Whether an answer with `valid` usable records may replace the list in use (see answerKeepsEnough());
    // logs the refusal, naming the feed as `kind`.
    bool keepsEnoughOfListInUse(std::size_t valid, const std::string& kind) const;
    // Notes the size of a list the subclass has just accepted.
    void setCountInUse(std::size_t count) { countInUse_ = count; }

private:
    void request(Date ifModifiedSince, UpdateCallback callback);
    // `askedAt`: how many ends of the run had been announced when the request went out.
    void handleAnswer(const std::string& url, std::optional<std::string> body,
                      std::optional<HttpResponse> response, std::optional<HttpError> error,
                      const UpdateCallback& callback, std::uint64_t askedAt);
    // Back on the main queue with an answer's bytes that the data preparer (if any) accepted.
    // `staged`: the copy to store, written beside the documents copy on the feeds' queue (nullptr when
    // that failed), put in place only when the answer is taken.
    void acceptAnswer(const std::string& url, const std::string& bytes,
                      const std::shared_ptr<PreparedData>& prepared,
                      const std::shared_ptr<StagedWrite>& staged, const HttpResponse& response,
                      const UpdateCallback& callback, std::uint64_t askedAt);
    bool loadBundleCopy();
    // processData() or processPrepared() behind a barrier: anything thrown is logged and taken as a
    // refusal, so no feed can end the program.
    bool takeData(const std::string& bytes, const std::shared_ptr<PreparedData>* prepared,
                  const char* source);

    std::shared_ptr<Timer> timer_;
    std::int64_t dataAge_ = kNoAge;
    std::string fileName_;
    std::optional<std::string> url_;
    double secondsBeforeRedownload_ = 0;
    std::optional<std::size_t> countInUse_;
    // Lets queued work and answers in flight see that this downloader is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// The largest feed file accepted, decompressed: far beyond any real feed. A larger answer, or one that
// inflates past it, is refused without being decoded.
inline constexpr std::size_t kMaxFeedFileBytes = std::size_t(64) << 20;

// True when the text is an http or https address with a host and without blanks or control characters.
bool isValidFeedAddress(const std::string& text);

} // namespace orvella
