#pragma once
// The general-purpose alert: every text, date and target given when it is made. Seasons, meteor-shower
// peaks, planetary events and sky reports are announced with it.

#include <optional>
#include <string>

#include "events/AlertBase.h"
#include "sky/AlertRecord.h"

namespace orvella {

class Alert : public AlertBase {
public:
    // An absent end date becomes the start date.
    Alert(std::string name, std::string emoji, std::string title, std::string body, std::string topic,
          Date startDate, std::optional<Date> endDate, std::optional<std::string> targetId,
          std::optional<std::string> iconName);
    // The alert of a record an object produced (a meteor shower's peak).
    explicit Alert(const AlertRecord& record);

    std::optional<std::string> _name;
    std::optional<std::string> _emoji;
    std::optional<std::string> _title;
    std::optional<std::string> _body;
    std::optional<Date> _startDate;
    std::optional<Date> _endDate;
    std::optional<std::string> _targetId;
    bool _dateOnly = false;

    // The stored values; an absent name, emoji, title, body or start date stops the program.
    std::string name() const override;
    std::string emoji() const override;
    std::string title() const override;
    std::string body() const override;
    Date startDate() const override;
    std::optional<Date> endDate() const override { return _endDate; }
    std::optional<std::string> targetId() const override { return _targetId; }
    // The application image named iconName, when there is one.
    PicturePtr icon() const override;
    bool dateOnly() const override { return _dateOnly; }

    // "<Alert title=... startDate=... calendarId=...>"
    std::string description() const;
};

} // namespace orvella
