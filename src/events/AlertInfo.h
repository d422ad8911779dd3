#pragma once
// The payload every scheduled notification carries, so that a pending or tapped notification can be
// traced back to its topic, target and dates. In a notification's user info it is the dictionary under
// "alertInfo"; its seven keys are always present, an absent field as a null value.

#include <optional>
#include <string>

#include "foundation/Value.h"
#include "platform/LocalNotificationCenter.h"

namespace orvella {

struct AlertInfo {
    std::optional<std::string> name;
    std::optional<std::string> targetId;
    std::optional<std::string> Id;
    std::optional<std::string> topic;
    std::optional<Date> creationDate;
    std::optional<Date> triggerDate;
    std::optional<std::string> thumbnail;
    // The event is known to the day only: lists show its date without a time of day. Stored (as
    // "dateOnly") only when set, so payloads of other events keep their seven keys.
    bool dateOnly = false;

    ValueDict dictionary() const;
    // Nothing without a dictionary; otherwise the fields found under their keys with the right type.
    static std::optional<AlertInfo> fromDictionary(const std::optional<ValueDict>& dictionary);
    // The dictionary under "alertInfo" of the user info, or else the keys at the top of the user info.
    static AlertInfo fromContent(const NotificationContent& content);
};

// Puts the payload under "alertInfo" in the content's user info; nothing removes that entry.
void storeAlertInfo(const std::optional<AlertInfo>& info, NotificationContent& content);

} // namespace orvella
