#pragma once
// The fields of an event alert that an object produces for the notification schedulers: what to tell the
// user, when, and which object a tapped notification selects. The schedulers (a higher module) turn it into a
// local notification.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace orvella {

struct AlertRecord {
    std::optional<std::string> name;
    std::optional<std::string> emoji;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::optional<std::string> topic;
    Date startDate;
    Date endDate;                        // the start date when none is given
    std::optional<std::string> targetId; // uniqueId of the object to select
    std::optional<std::string> iconName;

    AlertRecord(std::optional<std::string> name, std::optional<std::string> emoji,
                std::optional<std::string> title, std::optional<std::string> body,
                std::optional<std::string> topic, Date startDate, std::optional<Date> endDate,
                std::optional<std::string> targetId, std::optional<std::string> iconName)
        : name(std::move(name)), emoji(std::move(emoji)), title(std::move(title)), body(std::move(body)),
          topic(std::move(topic)), startDate(startDate), endDate(endDate.value_or(startDate)),
          targetId(std::move(targetId)), iconName(std::move(iconName)) {}
};

} // namespace orvella
