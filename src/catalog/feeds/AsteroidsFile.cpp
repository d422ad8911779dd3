#include "catalog/feeds/AsteroidsFile.h"

#include <cmath>
#include <vector>

#include "foundation/Json.h"

namespace orvella {

namespace {

std::optional<ValueList> recordList(const Value& root, const std::string& key) {
    const Value* v = root.find(key);
    if (!v || v->isNull()) return std::nullopt;
    const ValueList* list = v->list();
    if (!list) throw FeedDecodingError("Expected an array of records under \"" + key + "\"");
    for (const Value& record : *list)
        if (!record.isDict()) throw FeedDecodingError("Expected a record object in \"" + key + "\"");
    return *list;
}

AsteroidsFile decodeBytes(std::string_view bytes) {
    auto root = parseJson(bytes);
    if (!root || !root->isDict())
        throw FeedDecodingError("The data couldn't be read because it isn't in the correct format.");
    AsteroidsFile file;
    const Value* version = root->find("version");
    if (!version || version->isNull()) throw FeedDecodingError("No value associated with key \"version\"");
    if (auto i = version->asInt()) {
        file.version = *i;
    } else if (version->isDouble() && std::isfinite(*version->asNumber()) &&
               *version->asNumber() == std::trunc(*version->asNumber()) &&
               std::fabs(*version->asNumber()) < 9e15) {
        file.version = static_cast<std::int64_t>(*version->asNumber());
    } else {
        throw FeedDecodingError("Expected an integer under \"version\"");
    }
    file.objects = recordList(*root, "objects");
    file.satellites = recordList(*root, "satellites");
    return file;
}

} // namespace

AsteroidsFile AsteroidsFile::decode(std::string_view bytes) {
    return decodeBytes(bytes);
}

} // namespace orvella
