#include "events/AlertInfo.h"

namespace orvella {

namespace {
const char* const kAlertInfoKey = "alertInfo";

Value textValue(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value();
}
Value dateValue(const std::optional<Date>& date) {
    return date ? Value(*date) : Value();
}
std::optional<std::string> textAt(const ValueDict& dictionary, const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isString()) return std::nullopt;
    return it->second.asString();
}
std::optional<Date> dateAt(const ValueDict& dictionary, const char* key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end() || !it->second.isDate()) return std::nullopt;
    return it->second.asDate();
}
} // namespace

ValueDict AlertInfo::dictionary() const {
    ValueDict out{{"name", textValue(name)},
                  {"targetId", textValue(targetId)},
                  {"Id", textValue(Id)},
                  {"topic", textValue(topic)},
                  {"creationDate", dateValue(creationDate)},
                  {"triggerDate", dateValue(triggerDate)},
                  {"thumbnail", textValue(thumbnail)}};
    if (dateOnly) out["dateOnly"] = Value(true);
    return out;
}

std::optional<AlertInfo> AlertInfo::fromDictionary(const std::optional<ValueDict>& dictionary) {
    if (!dictionary) return std::nullopt;
    AlertInfo info;
    info.name = textAt(*dictionary, "name");
    info.targetId = textAt(*dictionary, "targetId");
    info.Id = textAt(*dictionary, "Id");
    info.topic = textAt(*dictionary, "topic");
    info.creationDate = dateAt(*dictionary, "creationDate");
    info.triggerDate = dateAt(*dictionary, "triggerDate");
    info.thumbnail = textAt(*dictionary, "thumbnail");
    if (auto it = dictionary->find("dateOnly"); it != dictionary->end() && it->second.isBool())
        info.dateOnly = it->second.asBool().value_or(false);
    return info;
}

AlertInfo AlertInfo::fromContent(const NotificationContent& content) {
    auto it = content.userInfo.find(kAlertInfoKey);
    if (it != content.userInfo.end() && it->second.isDict()) return *fromDictionary(*it->second.dict());
    return *fromDictionary(content.userInfo);
}

void storeAlertInfo(const std::optional<AlertInfo>& info, NotificationContent& content) {
    if (info) {
        content.userInfo[kAlertInfoKey] = Value(info->dictionary());
    } else {
        content.userInfo.erase(kAlertInfoKey);
    }
}

} // namespace orvella
