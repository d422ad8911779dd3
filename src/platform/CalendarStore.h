#pragma once
// The user's calendar as the screens use it: ask for access to events, then save one event with its
// alarms. On the desktop an event becomes an iCalendar (.ics) file that is handed to the desktop's
// calendar application, which asks the user to import it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

class DispatchQueue;

struct CalendarEvent {
    std::string title;
    std::optional<std::string> notes;
    Date startDate;
    Date endDate;
    // Each alarm's offset from the start in seconds (negative: before the start).
    std::vector<double> alarmOffsets;
};

class CalendarStore {
public:
    using AccessCompletion = std::function<void(bool granted, const std::string& error)>;
    virtual ~CalendarStore() = default;

    // Asks for access to events; the answer arrives on the store's own queue.
    virtual void requestAccessToEvents(AccessCompletion completion) = 0;
    // Saves the event at once; false with the reason in `error` when it could not be saved.
    virtual bool save(const CalendarEvent& event, std::string* error) = 0;

    // The store in use: the one installed, else an .ics store in the documents folder made on first use.
    static std::shared_ptr<CalendarStore> current();
    static void setCurrent(std::shared_ptr<CalendarStore> store);
};

// The event as an iCalendar object (RFC 5545): one VEVENT with one display VALARM per alarm, times in
// UTC, texts escaped, lines folded at 75 octets and ended by CRLF.
std::string icsText(const CalendarEvent& event, const std::string& uid, Date stamp);

// Writes each event to "<folder>/<uid>.ics" (readable by the user only) and hands the file to the
// desktop; a file the desktop does not take is removed again. Access is granted when the folder exists or can
// be made and is writable.
class IcsCalendarStore : public CalendarStore {
public:
    // Opens a file with the desktop's application for it; false when it could not be started.
    using Opener = std::function<bool(const std::filesystem::path& file)>;

    // Without an opener the file goes to "xdg-open"; without a queue answers arrive on a queue of the
    // store's own.
    explicit IcsCalendarStore(std::filesystem::path folder, Opener opener = {},
                              std::shared_ptr<DispatchQueue> queue = {});

    void requestAccessToEvents(AccessCompletion completion) override;
    bool save(const CalendarEvent& event, std::string* error) override;

    const std::filesystem::path& folder() const { return folder_; }
    // The file the last successful save wrote and handed on.
    const std::optional<std::filesystem::path>& lastFile() const { return lastFile_; }

    // Starts "xdg-open <file>" without a shell (the path is one argument). False when it cannot be
    // started or fails within its first two seconds (no application for the file); one still running
    // then is left to run.
    static bool openWithDesktop(const std::filesystem::path& file);

private:
    std::filesystem::path folder_;
    Opener opener_;
    std::shared_ptr<DispatchQueue> queue_;
    std::optional<std::filesystem::path> lastFile_;
};

} // namespace orvella
