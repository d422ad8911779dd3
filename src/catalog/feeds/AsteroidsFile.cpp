#include "catalog/feeds/AsteroidsFile.h"

#include <cmath>
#include <mutex>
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

struct PreparedFile {
    std::string bytes;
    AsteroidsFile file;
};

std::mutex preparedLock;
std::vector<PreparedFile>& preparedFiles() {
    static auto* files = new std::vector<PreparedFile>(); // lives for the whole run
    return *files;
}

std::optional<AsteroidsFile> takePrepared(std::string_view bytes) {
    std::lock_guard guard(preparedLock);
    auto& files = preparedFiles();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it->bytes != bytes) continue;
        AsteroidsFile file = std::move(it->file);
        files.erase(it);
        return file;
    }
    return std::nullopt;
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
    if (auto file = takePrepared(bytes)) return std::move(*file);
    return decodeBytes(bytes);
}

void AsteroidsFile::prepare(std::string bytes) {
    AsteroidsFile file;
    try {
        file = decodeBytes(bytes);
    } catch (const FeedDecodingError&) {
        return;
    }
    std::lock_guard guard(preparedLock);
    preparedFiles().push_back({std::move(bytes), std::move(file)});
}

void AsteroidsFile::discardPrepared() {
    std::lock_guard guard(preparedLock);
    preparedFiles().clear();
}

} // namespace orvella
