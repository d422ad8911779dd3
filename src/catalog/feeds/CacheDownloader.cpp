#include "catalog/feeds/CacheDownloader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <sys/stat.h>

#include <fcntl.h>

#include "catalog/feeds/FeedRecordChecks.h"
#include "catalog/feeds/Gzip.h"
#include "catalog/feeds/HttpGet.h"
#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Interruption.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/ApplicationNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {

std::optional<Date> modificationDate(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    double unix = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
    return Date{unix - kUnixSecondsAtReferenceDate};
}

bool setModificationDate(const std::filesystem::path& path, Date date) {
    double unix = date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate;
    double whole = std::floor(unix);
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(whole);
    times[0].tv_nsec = static_cast<long>((unix - whole) * 1e9);
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// "2024-03-05 07:08:09 +0000"
std::string describeDate(Date date) {
    std::time_t t =
        static_cast<std::time_t>(std::floor(date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return text;
}

// The queue on which answers are unpacked and decoded. Made on the first answer, after the downloaders and
// the main queue, it goes before them at exit: a decoding still running is finished, not cut off while
// what it uses is destroyed.
SerialQueue& feedQueue() {
    static SerialQueue queue("feeds");
    return queue;
}

// How many times the application has announced its end (applicationWillTerminate) since the first
// downloader was made. An answer is given up when the count has changed since its request went out.
std::atomic<std::uint64_t>& endsAnnounced() {
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// Heard from the first downloader on, for the whole run.
void listenForTheEndOfTheRun() {
    static const bool listening = [] {
        NotificationCenter::shared().addObserver(applicationWillTerminate,
                                                 [](const std::string&, const Value&) { ++endsAnnounced(); });
        return true;
    }();
    (void)listening;
}

bool runEndedSince(std::uint64_t askedAt) {
    return endsAnnounced().load() != askedAt;
}

} // namespace

bool isValidFeedAddress(const std::string& text) {
    std::string rest;
    if (text.rfind("https://", 0) == 0)
        rest = text.substr(8);
    else if (text.rfind("http://", 0) == 0)
        rest = text.substr(7);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

CacheDownloader::CacheDownloader(std::string fileName) : fileName_(std::move(fileName)) {}

CacheDownloader::CacheDownloader(std::string fileName, const std::string& url, double secondsBeforeRedownload)
    : fileName_(std::move(fileName)), secondsBeforeRedownload_(secondsBeforeRedownload) {
    if (isValidFeedAddress(url)) url_ = url;
    listenForTheEndOfTheRun();
}

CacheDownloader::~CacheDownloader() {
    if (timer_) timer_->invalidate();
}

void CacheDownloader::start() {
    if (!useDocumentsData()) loadBundleCopy();

    double s = secondsBeforeRedownload_;
    double firstDelay = std::min(std::max(s - static_cast<double>(dataAge_), 0.0), s);
    std::weak_ptr<int> alive = life_;
    mainQueue().async([this, alive, firstDelay, s] {
        if (alive.expired()) return;
        // The first download after `firstDelay`, then every `s` seconds.
        timer_ = Timer::scheduled(firstDelay, false, [this, alive, s](Timer& first) {
            if (alive.expired()) return;
            timedUpdateWithTimer(first);
            timer_ = Timer::scheduled(s, true, [this](Timer& t) { timedUpdateWithTimer(t); });
        });
    });
}

namespace {
bool documentsCopyIsCurrent() {
    auto lastVersion = UserDefaults::standard().stringValue("lastVersionRun");
    return lastVersion && *lastVersion == AppInfo::appVersion();
}

std::optional<std::filesystem::path> builtInCopy(const std::string& fileName) {
    std::filesystem::path name(fileName);
    std::string ext = name.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    return bundleResource(name.stem().string(), ext);
}
} // namespace

std::optional<std::filesystem::path> CacheDownloader::copyLoadedAtCreation(const std::string& fileName) {
    const std::filesystem::path documents = pathForDocumentsFile(fileName);
    std::error_code ec;
    if (documentsCopyIsCurrent() && std::filesystem::is_regular_file(documents, ec)) return documents;
    return builtInCopy(fileName);
}

bool CacheDownloader::takeData(const std::string& bytes, const std::shared_ptr<PreparedData>* prepared,
                               const char* source) {
    try {
        return prepared ? processPrepared(bytes, *prepared) : processData(bytes);
    } catch (const std::exception& e) {
        ORV_LOG_ERROR("  error processing " + std::string(source) + " of " + fileName_ + ": " + e.what());
    } catch (...) {
        ORV_LOG_ERROR("  error processing " + std::string(source) + " of " + fileName_);
    }
    return false;
}

bool CacheDownloader::useDocumentsData() {
    if (documentsCopyIsCurrent()) {
        if (auto size = regularFileSize(documentsPath()); size && *size > maxFileBytes()) {
            ORV_LOG_ERROR("The stored copy " + documentsPath().string() + " holds more than " +
                          std::to_string(maxFileBytes() >> 20) + " MiB: not read");
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::exists(documentsPath(), ec)) return false;
        auto bytes = readFile(documentsPath());
        if (!bytes) {
            ORV_LOG_ERROR("The stored copy " + documentsPath().string() + " cannot be read: not used");
            return false;
        }
        if (!takeData(*bytes, nullptr, "the stored copy")) {
            ORV_LOG_ERROR("The stored copy " + documentsPath().string() + " was refused: not used");
            return false;
        }
        dataAge_ = ageOfFile(documentsPath());
        return true;
    }
    std::error_code ignored;
    std::filesystem::remove(documentsPath(), ignored);
    return false;
}

bool CacheDownloader::loadBundleCopy() {
    auto path = bundlePath();
    if (!path) return false;
    auto bytes = readFile(*path);
    if (!bytes) {
        ORV_LOG_ERROR("The built-in copy " + path->string() + " cannot be read: not used");
        return false;
    }
    if (!takeData(*bytes, nullptr, "the built-in copy")) {
        // Why it was refused is logged where it was; a stale built-in copy is ordinary.
        ORV_LOG_INFO("The built-in copy " + path->string() + " was refused: not used");
        return false;
    }
    dataAge_ = kNoAge;
    return true;
}

bool CacheDownloader::useBundleData() {
    return loadBundleCopy();
}

bool CacheDownloader::keepsEnoughOfListInUse(std::size_t valid, const std::string& kind) const {
    if (!countInUse_ || answerKeepsEnough(valid, *countInUse_)) return true;
    ORV_LOG_ERROR("The " + kind + " answer holds " + std::to_string(valid) + " usable records against " +
                  std::to_string(*countInUse_) + " in use: refused");
    return false;
}

bool CacheDownloader::processPrepared(const std::string& bytes, const std::shared_ptr<PreparedData>&) {
    return processData(bytes);
}

void CacheDownloader::update() {
    request(kDistantPast, nullptr);
}

void CacheDownloader::timedUpdateWithTimer(Timer&) {
    request(kDistantPast, nullptr);
}

void CacheDownloader::updateWithCallback(UpdateCallback callback) {
    request(kDistantPast, std::move(callback));
}

void CacheDownloader::updateWithForce(bool force, UpdateCallback callback) {
    request(force ? kDistantPast : dateOfDocumentsFile(), std::move(callback));
}

void CacheDownloader::request(Date ifModifiedSince, UpdateCallback callback) {
    if (!url_) return;
    std::weak_ptr<int> alive = life_;
    std::string url = *url_;
    const std::uint64_t askedAt = endsAnnounced().load();
    httpGet(url, ifModifiedSince,
            [this, alive, url, askedAt, callback = std::move(callback)](std::optional<std::string> body,
                                                                        std::optional<HttpResponse> response,
                                                                        std::optional<HttpError> error) {
                if (alive.expired()) return;
                handleAnswer(url, std::move(body), std::move(response), std::move(error), callback, askedAt);
            });
}

void CacheDownloader::handleAnswer(const std::string& url, std::optional<std::string> body,
                                   std::optional<HttpResponse> response, std::optional<HttpError> error,
                                   const UpdateCallback& callback, std::uint64_t askedAt) {
    auto reply = [callback](std::optional<HttpError> e, bool changed) {
        if (!callback) return;
        mainQueue().async([callback, e = std::move(e), changed] { callback(e, changed); });
    };

    if (error) {
        ORV_LOG_INFO("  error " + error->description + " while downloading " + url);
        reply(error, false);
        return;
    }
    if (!response) {
        reply(std::nullopt, false);
        return;
    }
    int status = response->statusCode;
    if (status == 304) {
        ORV_LOG_INFO("  server file is old, not downloading: " + url);
        reply(std::nullopt, false);
        return;
    }
    if (status < 200 || status > 299) {
        ORV_LOG_INFO("  code = " + std::to_string(status) + " while trying to download " + url);
        reply(std::nullopt, false);
        return;
    }
    if (!body || body->empty()) {
        ORV_LOG_ERROR("data == nil");
        reply(std::nullopt, false);
        return;
    }
    ORV_LOG_INFO("  download successful: " + url);

    // Unpacking and decoding run on the feeds' queue; the answer comes back to the main queue only to be
    // taken into the model and stored.
    const bool gzipped =
        response->mimeType == "application/gzip" || response->mimeType == "application/x-gzip";
    // Nothing of this downloader is used off the main queue: it may be gone by the time the work runs.
    std::weak_ptr<int> alive = life_;
    feedQueue().async([this, alive, url, gzipped, bytes = std::move(*body), response = std::move(*response),
                       callback, reply, askedAt, prepare = dataPreparer(), limit = maxFileBytes(),
                       documents = documentsPath()]() mutable {
        if (alive.expired()) return;
        // The end of the run stops the work at its next interruption point.
        InterruptionScope endOfRun([askedAt] { return runEndedSince(askedAt); });
        // Nothing thrown here may leave the queue: it would end the program. Whatever it is, the answer
        // is refused with the reason logged and the copy in use stays.
        try {
            interruptionPoint();
            std::shared_ptr<PreparedData> prepared;
            if (gzipped) {
                ORV_LOG_INFO("  un-gzipping");
                bool tooLarge = false;
                auto unzipped = gunzip(bytes, limit, &tooLarge);
                if (!unzipped) {
                    ORV_LOG_ERROR(tooLarge ? "  error decompressing: " + url + " unpacks to more than " +
                                                 std::to_string(limit >> 20) + " MiB, refused"
                                           : std::string("  error decompressing"));
                    reply(std::nullopt, false);
                    return;
                }
                bytes = std::move(*unzipped);
            } else if (bytes.size() > limit) {
                ORV_LOG_ERROR("  error processing data: " + url + " holds more than " +
                              std::to_string(limit >> 20) + " MiB, refused");
                reply(std::nullopt, false);
                return;
            }
            if (prepare) {
                prepared = prepare(bytes);
                if (!prepared) {
                    ORV_LOG_ERROR("  error processing data");
                    reply(std::nullopt, false);
                    return;
                }
                // The stored copy is read at the next start only within the same bound: what the answer
                // would leave stored must keep it (written anew, a list can come out longer than the
                // answer), else the answer is refused and the stored copy kept.
                if (const std::string* stored = prepared->bytesToStore(); stored && stored->size() > limit) {
                    ORV_LOG_ERROR("  error processing data: " + url + " would be stored as more than " +
                                  std::to_string(limit >> 20) + " MiB, which no start reads: refused");
                    reply(std::nullopt, false);
                    return;
                }
            }
            interruptionPoint();
            // The copy to store is written beside the documents copy here, where a quit cuts it short;
            // the main queue only puts it in place once the answer is taken. Not put in place, it is
            // removed (with the task that holds it, if that never runs).
            const std::string* toStore = prepared ? prepared->bytesToStore() : nullptr;
            std::shared_ptr<StagedWrite> staged =
                StagedWrite::write(documents, toStore ? *toStore : bytes, FileAccess::privateToUser);
            interruptionPoint();
            mainQueue().async([this, alive, url, bytes = std::move(bytes), prepared = std::move(prepared),
                               response = std::move(response), callback, askedAt,
                               staged = std::move(staged)] {
                if (alive.expired()) return;
                acceptAnswer(url, bytes, prepared, staged, response, callback, askedAt);
            });
        } catch (const WorkInterrupted&) {
            ORV_LOG_INFO("  the run ends: the answer from " + url + " is given up");
            reply(std::nullopt, false);
        } catch (const std::exception& e) {
            ORV_LOG_ERROR("  error processing data from " + url + ": " + e.what());
            reply(std::nullopt, false);
        } catch (...) {
            ORV_LOG_ERROR("  error processing data from " + url);
            reply(std::nullopt, false);
        }
    });
}

void CacheDownloader::acceptAnswer(const std::string& url, const std::string& bytes,
                                   const std::shared_ptr<PreparedData>& prepared,
                                   const std::shared_ptr<StagedWrite>& staged, const HttpResponse& response,
                                   const UpdateCallback& callback, std::uint64_t askedAt) {
    auto reply = [&callback](std::optional<HttpError> e, bool changed) {
        if (!callback) return;
        mainQueue().async([callback, e = std::move(e), changed] { callback(e, changed); });
    };
    if (runEndedSince(askedAt)) {
        ORV_LOG_INFO("  the run ends: the answer from " + url + " is given up");
        reply(std::nullopt, false);
        return;
    }
    if (!takeData(bytes, &prepared, "the answer")) {
        ORV_LOG_ERROR("  error processing data");
        reply(std::nullopt, false);
        return;
    }
    if (prepared && !prepared->noteWhenTaken.empty()) ORV_LOG_INFO(prepared->noteWhenTaken);

    auto path = documentsPath();
    const std::string* accepted = prepared ? prepared->bytesToStore() : nullptr;
    // Written on the feeds' queue; when that failed, written here (which says why it fails, if it does).
    const bool stored =
        staged && staged->path() == path
            ? staged->commit()
            : writeFileAtomically(path, accepted ? *accepted : bytes, FileAccess::privateToUser);
    if (!stored) {
        ORV_LOG_ERROR("  error writing " + path.string());
        reply(HttpError{-1, "could not write " + path.string()}, false);
        return;
    }
    if (auto lastModified = response.header("Last-Modified")) {
        if (auto date = parseHttpHeaderDate(*lastModified)) {
            // A date ahead of the clock would make every later If-Modified-Since ask for a future copy.
            Date stamp = std::min(*date, now());
            ORV_LOG_INFO("Updating modification time to " + describeDate(stamp));
            setModificationDate(path, stamp);
        }
    }
    reply(std::nullopt, true);
}

std::size_t CacheDownloader::maxFileBytes() const {
    return kMaxFeedFileBytes;
}

CacheDownloader::DataPreparer CacheDownloader::dataPreparer() const {
    return nullptr;
}

std::filesystem::path CacheDownloader::documentsPath() const {
    return pathForDocumentsFile(fileName_);
}

std::optional<std::filesystem::path> CacheDownloader::bundlePath() const {
    return builtInCopy(fileName_);
}

std::int64_t CacheDownloader::ageOfFile(const std::filesystem::path& path) {
    auto modified = modificationDate(path);
    if (!modified) return kNoAge;
    return static_cast<std::int64_t>(now().secondsSinceReferenceDate - modified->secondsSinceReferenceDate);
}

Date CacheDownloader::dateOfDocumentsFile() const {
    return modificationDate(documentsPath()).value_or(kDistantPast);
}

} // namespace orvella
