#include "platform/UserDefaults.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/FileUtil.h"
#include "foundation/Json.h"
#include "foundation/Logger.h"

namespace orvella {

namespace {

using json = nlohmann::json;

json tagged(const Value& v) {
    return std::visit(
        [](const auto& x) -> json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {{"t", "null"}};
            } else if constexpr (std::is_same_v<T, bool>) {
                return {{"t", "bool"}, {"v", x}};
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return {{"t", "int"}, {"v", x}};
            } else if constexpr (std::is_same_v<T, double>) {
                return {{"t", "double"}, {"v", x}};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return {{"t", "string"}, {"v", x}};
            } else if constexpr (std::is_same_v<T, Date>) {
                return {{"t", "date"}, {"v", x.secondsSinceReferenceDate}};
            } else if constexpr (std::is_same_v<T, Bytes>) {
                return {{"t", "data"}, {"v", base64Encode(x)}};
            } else if constexpr (std::is_same_v<T, ValueList>) {
                json a = json::array();
                for (const Value& e : x)
                    a.push_back(tagged(e));
                return {{"t", "list"}, {"v", a}};
            } else {
                json o = json::object();
                for (const auto& [k, e] : x)
                    o[k] = tagged(e);
                return {{"t", "dict"}, {"v", o}};
            }
        },
        v.storage);
}

std::optional<Value> untagged(const json& j) {
    if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) return std::nullopt;
    const std::string t = j["t"];
    if (t == "null") return Value();
    if (!j.contains("v")) return std::nullopt;
    const json& v = j["v"];
    if (t == "bool" && v.is_boolean()) return Value(v.get<bool>());
    if (t == "int" && v.is_number_integer()) return Value(v.get<std::int64_t>());
    if (t == "double" && v.is_number()) return Value(v.get<double>());
    if (t == "string" && v.is_string()) return Value(v.get<std::string>());
    if (t == "date" && v.is_number()) return Value(Date{v.get<double>()});
    if (t == "data" && v.is_string()) {
        auto b = base64Decode(v.get<std::string>());
        if (!b) return std::nullopt;
        return Value(std::move(*b));
    }
    if (t == "list" && v.is_array()) {
        ValueList list;
        for (const json& e : v) {
            auto x = untagged(e);
            if (!x) return std::nullopt;
            list.push_back(std::move(*x));
        }
        return Value(std::move(list));
    }
    if (t == "dict" && v.is_object()) {
        ValueDict dict;
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto x = untagged(it.value());
            if (!x) return std::nullopt;
            dict.emplace(it.key(), std::move(*x));
        }
        return Value(std::move(dict));
    }
    return std::nullopt;
}

} // namespace

std::string UserDefaults::encode(const ValueDict& values) {
    json o = json::object();
    for (const auto& [k, v] : values)
        o[k] = tagged(v);
    // Text that is not UTF-8 (a name from a damaged file, say) is stored with U+FFFD in place of its bad
    // bytes instead of failing the whole store. Compact: the bytes written are the bytes read back.
    return o.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<ValueDict> UserDefaults::decode(const std::string& text, std::vector<std::string>* skipped) {
    json j = parseJsonDocument(text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    ValueDict out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        auto v = untagged(it.value());
        if (!v) {
            ORV_LOG_WARNING("Skipping the defaults entry \"" + it.key() +
                            "\": unknown type or damaged value");
            if (skipped) skipped->push_back(it.key());
            continue;
        }
        out.emplace(it.key(), std::move(*v));
    }
    return out;
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

std::filesystem::path UserDefaults::filePath() const {
    return pathForDocumentsFile(kDefaultsFile);
}

void UserDefaults::ensureLoadedLocked() {
    std::filesystem::path path = filePath();
    if (path == loadedFrom_) return;
    loadedFrom_ = path;
    values_.clear();
    keepBeforeWrite_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    auto read = readFileUpTo(path, kMaxFileBytes);
    if (read.tooLarge) {
        ORV_LOG_ERROR("The defaults file " + path.string() + " is larger than " +
                      std::to_string(kMaxFileBytes >> 20) + " MiB; starting with empty defaults");
        keepBeforeWrite_ = true;
        return;
    }
    auto& text = read.bytes;
    if (!text) {
        ORV_LOG_ERROR("The defaults file " + path.string() + " cannot be read; starting with empty defaults");
        keepBeforeWrite_ = true;
        return;
    }
    std::vector<std::string> skipped;
    auto decoded = decode(*text, &skipped);
    if (!decoded) {
        ORV_LOG_ERROR("The defaults file " + path.string() + " is damaged; starting with empty defaults");
        keepBeforeWrite_ = true;
        return;
    }
    keepBeforeWrite_ = !skipped.empty();
    values_ = std::move(*decoded);
}

bool UserDefaults::writeLocked() {
    std::string text = encode(values_);
    if (text.size() > kMaxFileBytes) {
        // Written, it would not be read back at the next start: the file keeps what it holds.
        ORV_LOG_ERROR("The defaults would take " + std::to_string(text.size()) + " bytes, more than the " +
                      std::to_string(kMaxFileBytes) + " that are read back; the change is not stored");
        return false;
    }
    if (keepBeforeWrite_) {
        // What could not be read stays beside the store instead of being written over.
        std::filesystem::path backup = loadedFrom_;
        backup += ".bak";
        std::error_code ec;
        if (!moveAsideAsBackup(loadedFrom_) && std::filesystem::exists(loadedFrom_, ec)) {
            ORV_LOG_ERROR("Could not keep the damaged defaults file as " + backup.string() +
                          "; leaving it unchanged");
            return true;
        }
        ORV_LOG_WARNING("The damaged defaults file was kept as " + backup.string());
        keepBeforeWrite_ = false;
    }
    if (!writeFileAtomically(loadedFrom_, text, FileAccess::privateToUser))
        ORV_LOG_ERROR("Could not write the defaults file " + loadedFrom_.string());
    return true;
}

bool UserDefaults::makeRoomLocked(const ValueDict& changes) {
    // Each entry's share of the file (its key and tagged value, with the separators), largest first.
    std::vector<std::pair<std::size_t, std::string>> bulky;
    std::size_t total = encode(values_).size();
    for (const auto& [key, value] : values_)
        if (!changes.count(key)) bulky.emplace_back(encode({{key, value}}).size() - 1, key);
    std::sort(bulky.begin(), bulky.end(), std::greater<>());
    std::vector<std::string> dropped;
    for (const auto& [size, key] : bulky) {
        if (total <= kMaxFileBytes) break;
        total -= std::min(total, size);
        dropped.push_back(key);
    }
    if (total > kMaxFileBytes) return false;
    // What gives way is kept in a copy of the file as it was, so it is not lost unread.
    std::filesystem::path copy = loadedFrom_;
    copy += kFullCopySuffix;
    if (!keepBeforeWrite_ && !copyFileAtomically(loadedFrom_, copy, FileAccess::privateToUser)) {
        ORV_LOG_ERROR("The defaults file " + loadedFrom_.string() +
                      " is full and could not be copied; the change is not stored");
        return false;
    }
    std::string names;
    for (const std::string& key : dropped) {
        names += (names.empty() ? "\"" : ", \"") + key + "\"";
        values_.erase(key);
    }
    ORV_LOG_WARNING("The defaults file is full: " + names +
                    " gave way to the change (the file before is kept as " + copy.string() + ")");
    return true;
}

void UserDefaults::changeLocked(const ValueDict& changes, bool replaceAll) {
    ensureLoadedLocked();
    ValueDict before = values_;
    if (replaceAll) values_.clear();
    for (const auto& [key, value] : changes) {
        if (value.isNull())
            values_.erase(key);
        else
            values_[key] = value;
    }
    // At the limit, the largest other entries give way to the change (the crash flag, the user's last
    // choice); only a change that could not fit even alone is refused.
    if (encode(values_).size() > kMaxFileBytes && !makeRoomLocked(changes)) {
        values_ = std::move(before);
        ORV_LOG_ERROR("The change would take the defaults past the " + std::to_string(kMaxFileBytes) +
                      " bytes that are read back; the change is not stored");
        return;
    }
    if (!writeLocked()) values_ = std::move(before);
}

std::optional<Value> UserDefaults::object(const std::string& key) {
    std::lock_guard guard(lock_);
    ensureLoadedLocked();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void UserDefaults::set(const std::string& key, const Value& value) {
    std::lock_guard guard(lock_);
    changeLocked({{key, value}}, false);
}

void UserDefaults::setValues(const ValueDict& values) {
    std::lock_guard guard(lock_);
    changeLocked(values, false);
}

void UserDefaults::remove(const std::string& key) {
    set(key, Value());
}

void UserDefaults::removeDomain() {
    replaceDomain({});
}

void UserDefaults::replaceDomain(const ValueDict& values) {
    std::lock_guard guard(lock_);
    changeLocked(values, true);
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) {
    auto v = object(key);
    return v ? v->asBool() : std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integerValue(const std::string& key) {
    auto v = object(key);
    return v ? v->asInt() : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const std::string& key) {
    auto v = object(key);
    if (v && v->isDouble()) return std::get<double>(v->storage);
    return std::nullopt;
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) {
    auto v = object(key);
    return v ? v->asString() : std::nullopt;
}

std::optional<Date> UserDefaults::dateValue(const std::string& key) {
    auto v = object(key);
    return v ? v->asDate() : std::nullopt;
}

std::optional<Bytes> UserDefaults::dataValue(const std::string& key) {
    auto v = object(key);
    if (v && v->data()) return *v->data();
    return std::nullopt;
}

std::optional<ValueList> UserDefaults::listValue(const std::string& key) {
    auto v = object(key);
    if (v && v->list()) return *v->list();
    return std::nullopt;
}

std::optional<ValueDict> UserDefaults::dictValue(const std::string& key) {
    auto v = object(key);
    if (v && v->dict()) return *v->dict();
    return std::nullopt;
}

} // namespace orvella
