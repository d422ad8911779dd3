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

// The number of values in the arrays that are values of the top-level object (the record lists), counted
// without parsing and without recursion; brackets and commas inside strings do not count.
std::size_t topLevelListElements(std::string_view text) {
    std::size_t count = 0;
    int depth = 0;
    bool inTopList = false;   // inside an array that is a value of the root object
    bool expectValue = false; // just after that array's '[' or one of its commas
    scanJsonOutsideStrings(text, [&](char c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
        if (expectValue) {
            expectValue = false;
            if (c != ']') ++count;
        }
        switch (c) {
        case '[':
        case '{':
            ++depth;
            if (depth == 2 && c == '[') {
                inTopList = true;
                expectValue = true;
            }
            break;
        case ']':
        case '}':
            if (depth == 2) inTopList = false;
            if (depth > 0) --depth;
            break;
        case ',':
            if (depth == 2 && inTopList) expectValue = true;
            break;
        default:
            break;
        }
        return true;
    });
    return count;
}

AsteroidsFile decodeBytes(std::string_view bytes) {
    if (bytes.size() > kMaxFeedJsonBytes)
        throw FeedDecodingError("The feed holds more than " + std::to_string(kMaxFeedJsonBytes >> 20) +
                                " MiB of JSON (" + std::to_string(bytes.size()) + " bytes): refused");
    if (std::size_t records = topLevelListElements(bytes); records > kMaxFeedRecords)
        throw FeedDecodingError("The feed holds more than " + std::to_string(kMaxFeedRecords) + " records (" +
                                std::to_string(records) + "): refused");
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
