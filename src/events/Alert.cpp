#include "events/Alert.h"

#include "foundation/Fatal.h"
#include "sky/AppImage.h"

namespace orvella {

namespace {
template <typename T> const T& required(const std::optional<T>& value, const char* field) {
    if (!value) fatal(std::string("Alert without a value for ") + field);
    return *value;
}
} // namespace

Alert::Alert(std::string name, std::string emoji, std::string title, std::string body, std::string topic,
             Date startDate, std::optional<Date> endDate, std::optional<std::string> targetId,
             std::optional<std::string> iconName)
    : _name(std::move(name)), _emoji(std::move(emoji)), _title(std::move(title)), _body(std::move(body)),
      _startDate(startDate), _endDate(endDate.value_or(startDate)), _targetId(std::move(targetId)) {
    this->topic = std::move(topic);
    this->iconName = std::move(iconName);
}

Alert::Alert(const AlertRecord& record)
    : _name(record.name), _emoji(record.emoji), _title(record.title), _body(record.body),
      _startDate(record.startDate), _endDate(record.endDate), _targetId(record.targetId) {
    topic = record.topic.value_or("");
    iconName = record.iconName;
}

std::string Alert::name() const {
    return required(_name, "_name");
}
std::string Alert::emoji() const {
    return required(_emoji, "_emoji");
}
std::string Alert::title() const {
    return required(_title, "_title");
}
std::string Alert::body() const {
    return required(_body, "_body");
}
Date Alert::startDate() const {
    return required(_startDate, "_startDate");
}

PicturePtr Alert::icon() const {
    if (!iconName) return nullptr;
    PicturePtr picture = applicationImage(*iconName);
    return picture && picture->path ? picture : nullptr;
}

std::string Alert::description() const {
    return "<Alert title=" + _title.value_or("") +
           " startDate=" + (_startDate ? dateDescription(*_startDate) : std::string("?")) +
           " calendarId=" + calendarEventIdentifier;
}

} // namespace orvella
