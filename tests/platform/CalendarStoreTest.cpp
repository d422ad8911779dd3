// The .ics calendar store: the text of an event with its alarms, escaping and folding, the file it
// writes and hands to the desktop, and the access answer.

#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "IcsReader.h"
#include "TestSupport.h"
#include "foundation/Time.h"
#include "platform/CalendarStore.h"
#include "platform/DispatchQueue.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// 2026-08-12 20:00:00 UTC.
Date august12At20() {
    // A Julian date ending in .5 falls at midnight UTC, and 20 / 24 of a day adds the twenty
    // hours.
    return dateFromJulianDate(2461264.5 + 20.0 / 24);
}

} // namespace

TEST(CalendarStore, EventWithAlarmsReadsBack) {
    CalendarEvent event;
    event.title = "Perseids tonight";
    event.notes = "Orvella";
    event.startDate = august12At20();
    // Eight hours past 20:00 lands at 04:00 the next day, the DTEND expected below.
    event.endDate = Date{event.startDate.secondsSinceReferenceDate + 8 * 3600};
    // Offsets are in seconds, negative before the start: 0 gives PT0S, -900 -PT15M, -3600 -PT1H
    // and -5400 -PT1H30M, in the order given.
    event.alarmOffsets = {0, -15 * 60, -3600, -5400};
    // The third argument is the stamp time; here it is the start.
    std::string text = icsText(event, "abc@orvella", event.startDate);
    std::string error;
    auto calendar = readIcs(text, &error);
    ASSERT_TRUE(calendar) << error;
    EXPECT_EQ(calendar->name, "VCALENDAR");
    EXPECT_EQ(calendar->value("VERSION"), "2.0");
    ASSERT_EQ(calendar->children.size(), 1u);
    const auto& vevent = calendar->children[0];
    EXPECT_EQ(vevent.name, "VEVENT");
    EXPECT_EQ(vevent.value("UID"), "abc@orvella");
    EXPECT_EQ(vevent.value("DTSTART"), "20260812T200000Z");
    EXPECT_EQ(vevent.value("DTEND"), "20260813T040000Z");
    EXPECT_EQ(vevent.value("SUMMARY"), "Perseids tonight");
    EXPECT_EQ(vevent.value("DESCRIPTION"), "Orvella");
    ASSERT_EQ(vevent.children.size(), 4u);
    std::vector<std::string> triggers;
    for (const auto& alarm : vevent.children) {
        EXPECT_EQ(alarm.name, "VALARM");
        EXPECT_EQ(alarm.value("ACTION"), "DISPLAY");
        // The reader keeps the parameter in the key, so the trigger is looked up under
        // "TRIGGER;RELATED=START"; a missing one shows as an empty string.
        triggers.push_back(alarm.value("TRIGGER;RELATED=START").value_or(""));
    }
    EXPECT_EQ(triggers, (std::vector<std::string>{"PT0S", "-PT15M", "-PT1H", "-PT1H30M"}));
}

TEST(CalendarStore, TextsAreEscapedAndLongLinesFolded) {
    CalendarEvent event;
    // Semicolon, comma, backslash and newline each need escaping in an ics text value; the find
    // below checks all four.
    event.title = "ISS; visible, \\ now\nagain";
    // Over 200 bytes with a two-byte character in the middle, so the line has to be folded;
    // reading it back unchanged shows folding keeps the text whole.
    event.notes = std::string(100, 'x') + "é" + std::string(100, 'y');
    event.startDate = event.endDate = august12At20();
    std::string text = icsText(event, "u", event.startDate);
    EXPECT_NE(text.find("SUMMARY:ISS\\; visible\\, \\\\ now\\nagain\r\n"), std::string::npos);
    std::string error;
    auto calendar = readIcs(text, &error);
    ASSERT_TRUE(calendar) << error;
    const auto& vevent = calendar->children.at(0);
    EXPECT_EQ(vevent.value("SUMMARY"), event.title);
    EXPECT_EQ(vevent.value("DESCRIPTION"), event.notes);
    // No alarm offsets means no VALARM children.
    EXPECT_TRUE(vevent.children.empty());
}

TEST(CalendarStore, SaveWritesAPrivateFileAndHandsItToTheDesktop) {
    TempDir dir;
    std::vector<std::filesystem::path> opened;
    // The opener stands in for the desktop: it records each file handed over and reports success.
    IcsCalendarStore store(dir.path() / "Calendar", [&opened](const std::filesystem::path& file) {
        opened.push_back(file);
        return true;
    });
    std::promise<bool> answer;
    // The answer comes through a callback, and the promise makes the test wait for it.
    store.requestAccessToEvents([&answer](bool granted, const std::string&) { answer.set_value(granted); });
    EXPECT_TRUE(answer.get_future().get());

    CalendarEvent event;
    event.title = "Test";
    event.startDate = august12At20();
    event.endDate = event.startDate;
    event.alarmOffsets = {0};
    std::string error;
    // A successful save hands exactly one file to the opener and remembers it as the last file.
    ASSERT_TRUE(store.save(event, &error)) << error;
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(store.lastFile());
    EXPECT_EQ(opened[0], *store.lastFile());
    EXPECT_EQ(opened[0].parent_path(), dir.path() / "Calendar");
    EXPECT_EQ(opened[0].extension(), ".ics");
    auto calendar = readIcs(readTextFile(opened[0]));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->children.at(0).value("SUMMARY"), "Test");
    // Owner read and write only (0600); group and others get no bits.
    struct stat info {};
    ASSERT_EQ(::stat(opened[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CalendarStore, FailuresAreReported) {
    TempDir dir;
    // A file where the folder should be: access is refused.
    std::filesystem::path blocked = dir.path() / "blocked";
    { std::ofstream(blocked) << "x"; }
    // The store's folder would have to be created under a regular file, which cannot succeed.
    IcsCalendarStore refused(blocked / "Calendar", [](const std::filesystem::path&) { return true; });
    std::promise<std::pair<bool, std::string>> answer;
    refused.requestAccessToEvents([&answer](bool granted, const std::string& error) {
        answer.set_value({granted, error});
    });
    // A refusal must carry a non-empty message, not only false.
    auto [granted, message] = answer.get_future().get();
    EXPECT_FALSE(granted);
    EXPECT_FALSE(message.empty());

    // The desktop cannot open the file, and an event that ends before it starts.
    IcsCalendarStore noDesktop(dir.path() / "Calendar", [](const std::filesystem::path&) { return false; });
    CalendarEvent event;
    event.startDate = august12At20();
    event.endDate = event.startDate;
    std::string error;
    EXPECT_FALSE(noDesktop.save(event, &error));
    EXPECT_EQ(error, "the calendar application could not be started");
    // The file nothing took is not left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "Calendar"));
    EXPECT_FALSE(noDesktop.lastFile());
    // One second before the start is enough to be refused; an end equal to the start was accepted
    // above.
    event.endDate = Date{event.startDate.secondsSinceReferenceDate - 1};
    EXPECT_FALSE(noDesktop.save(event, &error));
    EXPECT_EQ(error, "the event ends before it starts");
}

// The desktop's opener: xdg-open missing from the PATH, or giving up (no application takes the file), is
// a failure; one that hands the file on, or is still running after the first moments, is not.
TEST(CalendarStore, TheDesktopOpenerReportsAnXdgOpenThatFails) {
    TempDir bin;
    // Writes a fake xdg-open shell script into the temporary bin folder, executable by its owner.
    auto tool = [&bin](const std::string& script) {
        const auto file = bin.path() / "xdg-open";
        std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    const auto file = bin.path() / "event.ics";
    std::ofstream(file) << "BEGIN:VCALENDAR\r\n";
    // PATH holds only the temporary folder for this scope, so only the fake xdg-open can be found.
    EnvironmentScope path("PATH", bin.path().c_str());
    // Called before any script has been written.
    EXPECT_FALSE(IcsCalendarStore::openWithDesktop(file)); // no xdg-open at all
    const struct {
        const char* script;
        bool opened;
    } cases[] = {
        {"exit 3", false}, // no application for the file type
        {"exit 4", false},
        {"exit 0", true},
        {"exec /bin/sleep 3", true}, // waits for the calendar application it started
    };
    for (const auto& c : cases) {
        // Each case overwrites the same script before the opener runs it.
        tool(c.script);
        EXPECT_EQ(IcsCalendarStore::openWithDesktop(file), c.opened) << c.script;
    }
}
