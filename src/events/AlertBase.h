#pragma once
// The record of one predicted sky event as a notification sees it: its texts, when it fires, starts and
// ends, which sky object a tap selects and which scheduler topic it belongs to. Each kind of event
// supplies the operations that have no sensible default; asking a record that does not is a programming
// error and stops the program.

#include <optional>
#include <string>

#include "foundation/Value.h"
#include "sky/ObjectScreens.h"

namespace orvella {

class AlertBase {
public:
    AlertBase() = default;
    virtual ~AlertBase() = default;
    AlertBase(const AlertBase&) = default;
    AlertBase& operator=(const AlertBase&) = default;

    std::string topic;                   // the producing scheduler's topic
    std::string calendarEventIdentifier; // of a calendar event made from the alert
    std::optional<std::string> iconName; // an application image; the notification's thumbnail

    virtual std::string name() const;
    virtual std::string emoji() const { return {}; }
    virtual std::string title() const;
    virtual std::string body() const;
    // When the notification fires.
    virtual Date alertDate() const { return startDate(); }
    virtual Date startDate() const;
    virtual std::optional<Date> endDate() const;
    // uniqueId of the sky object a tapped notification selects.
    virtual std::optional<std::string> targetId() const;
    virtual PicturePtr icon() const { return nullptr; }
    // Whether the event is known to the day only (an opposition from its yearly series, announced at a
    // fixed hour of the clock): lists show its date without a time of day.
    virtual bool dateOnly() const { return false; }
    // The notification's identifier: topic + "-" + the text form of the start date.
    virtual std::string Id() const;
    // -1, 0 or 1 as the start date is earlier than, equal to or later than the other's.
    int compare(const AlertBase& other) const;
};

// The standard text form of a date: "2025-03-20 09:01:25 +0000" (UTC, whole seconds, fraction dropped).
std::string dateDescription(Date date);

} // namespace orvella
