#include "platform/CalendarStore.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "foundation/Time.h"
#include "platform/DispatchQueue.h"

extern char** environ;

namespace orvella {

namespace {

std::mutex& storeLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<CalendarStore>& installedStore() {
    static std::shared_ptr<CalendarStore> store;
    return store;
}

// Seconds between 1970-01-01 and the reference date 2001-01-01, both UTC.

std::string utcStamp(Date date) {
    std::time_t seconds =
        std::time_t(std::floor(date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &parts);
    return buffer;
}

// TEXT values: backslash, semicolon and comma escaped, line breaks written as "\n".
std::string escaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\r':
            if (i + 1 < text.size() && text[i + 1] == '\n') break; // CRLF is one break
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break; // other controls are dropped
            out += c;
        }
    }
    return out;
}

// A duration such as "-PT15M", "PT0S" or "-PT1H30M".
std::string duration(double seconds) {
    long long total = std::llround(seconds);
    std::string out = total < 0 ? "-P" : "P";
    total = total < 0 ? -total : total;
    long long days = total / 86400, hours = total % 86400 / 3600, minutes = total % 3600 / 60,
              rest = total % 60;
    if (days) out += std::to_string(days) + "D";
    if (hours || minutes || rest || !days) {
        out += "T";
        if (hours) out += std::to_string(hours) + "H";
        if (minutes) out += std::to_string(minutes) + "M";
        if (rest || (!hours && !minutes)) out += std::to_string(rest) + "S";
    }
    return out;
}

// One content line folded after 75 octets (never inside a UTF-8 sequence), ended by CRLF.
std::string folded(const std::string& line) {
    std::string out;
    size_t start = 0, limit = 75;
    while (line.size() - start > limit) {
        size_t end = start + limit;
        while (end > start && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        out += line.substr(start, end - start) + "\r\n ";
        start = end;
        limit = 74; // the leading blank of a continuation counts
    }
    return out + line.substr(start) + "\r\n";
}

std::string newUid(Date stamp) {
    static std::atomic<unsigned> counter{0};
    return utcStamp(stamp) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "@orvella";
}

} // namespace

std::shared_ptr<CalendarStore> CalendarStore::current() {
    std::lock_guard guard(storeLock());
    auto& store = installedStore();
    if (!store) store = std::make_shared<IcsCalendarStore>(pathForDocumentsFile(kCalendarFolder));
    return store;
}

void CalendarStore::setCurrent(std::shared_ptr<CalendarStore> store) {
    std::lock_guard guard(storeLock());
    installedStore() = std::move(store);
}

std::string icsText(const CalendarEvent& event, const std::string& uid, Date stamp) {
    std::string out;
    auto line = [&out](const std::string& text) { out += folded(text); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Orvella//Orvella//EN");
    line("CALSCALE:GREGORIAN");
    line("METHOD:PUBLISH");
    line("BEGIN:VEVENT");
    line("UID:" + escaped(uid));
    line("DTSTAMP:" + utcStamp(stamp));
    line("DTSTART:" + utcStamp(event.startDate));
    line("DTEND:" + utcStamp(event.endDate));
    line("SUMMARY:" + escaped(event.title));
    if (event.notes) line("DESCRIPTION:" + escaped(*event.notes));
    for (double offset : event.alarmOffsets) {
        line("BEGIN:VALARM");
        line("ACTION:DISPLAY");
        line("DESCRIPTION:" + escaped(event.title));
        line("TRIGGER;RELATED=START:" + duration(offset));
        line("END:VALARM");
    }
    line("END:VEVENT");
    line("END:VCALENDAR");
    return out;
}

IcsCalendarStore::IcsCalendarStore(std::filesystem::path folder, Opener opener,
                                   std::shared_ptr<DispatchQueue> queue)
    : folder_(std::move(folder)), opener_(std::move(opener)), queue_(std::move(queue)) {
    if (!opener_) opener_ = openWithDesktop;
    if (!queue_) queue_ = std::make_shared<SerialQueue>("calendar");
}

void IcsCalendarStore::requestAccessToEvents(AccessCompletion completion) {
    auto folder = folder_;
    queue_->async([folder, completion = std::move(completion)] {
        std::error_code error;
        // The user's events: a folder made here is theirs alone, whatever the umask.
        if (std::filesystem::create_directories(folder, error))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
        bool granted = !error && std::filesystem::is_directory(folder, error) &&
                       ::access(folder.c_str(), W_OK | X_OK) == 0;
        if (completion) completion(granted, granted ? std::string() : "The calendar folder is not writable");
    });
}

bool IcsCalendarStore::save(const CalendarEvent& event, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        ORV_LOG_ERROR("Calendar event not saved: " + message);
        return false;
    };
    if (!(event.endDate >= event.startDate)) return fail("the event ends before it starts");
    Date stamp = now();
    std::string uid = newUid(stamp);
    std::filesystem::path file = folder_ / (uid.substr(0, uid.find('@')) + kCalendarEventSuffix);
    if (!writeFileAtomically(file, icsText(event, uid, stamp), FileAccess::privateToUser))
        return fail("the file could not be written");
    if (!opener_(file)) {
        // Nothing takes the event: no file is left behind for it.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return fail("the calendar application could not be started");
    }
    lastFile_ = file;
    return true;
}

bool IcsCalendarStore::openWithDesktop(const std::filesystem::path& file) {
    std::string program = "xdg-open";
    std::string path = file.string();
    char* argv[] = {program.data(), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // xdg-open gives up at once when no application takes the file type (exit status 3 or 4), but may
    // also stay until the application it started is closed. An end within the first moments decides;
    // one still running by then has handed the file on.
    constexpr auto kDecisionTime = std::chrono::seconds(2);
    const auto deadline = std::chrono::steady_clock::now() + kDecisionTime;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0 && errno != EINTR) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace orvella
