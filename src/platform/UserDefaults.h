#pragma once
// The key-value defaults store. Values keep their types apart (a bool is not an integer, text is not a
// number), and the whole store lives in one JSON file in the documents folder ("defaults.json", compact),
// readable by the user only, rewritten atomically on every change. An entry that cannot be read is
// skipped (and logged); a file that cannot be read or parsed, or had entries skipped, is renamed to
// "defaults.json.bak" before the first write replaces it, so nothing unread is lost.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace orvella {

class UserDefaults {
public:
    static UserDefaults& standard();

    // A defaults file larger than this (no settings come near it) is not read: the store starts empty and
    // the file is kept as the backup. The store never writes what it would not read back: a change that
    // would make the file larger is stored after the largest other entries give way (the file as it was
    // kept as "defaults.json.full.bak", the keys logged), so the crash flag and the user's last change
    // are always written; only a change too large to fit on its own is refused (and logged).
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(1) << 20;

    std::optional<Value> object(const std::string& key);
    // Setting a null value removes the key.
    void set(const std::string& key, const Value& value);
    // Stores every entry (null values remove their keys) with a single write of the file.
    void setValues(const ValueDict& values);
    void remove(const std::string& key);
    // Removes every key of the application's domain.
    void removeDomain();
    // Replaces every key of the application's domain with `values`, in one write of the file.
    void replaceDomain(const ValueDict& values);

    // Exact-type readers: nothing when the key is absent or holds another type.
    std::optional<bool> boolValue(const std::string& key);
    std::optional<std::int64_t> integerValue(const std::string& key);
    std::optional<double> doubleValue(const std::string& key); // a double only, never an integer
    std::optional<std::string> stringValue(const std::string& key);
    std::optional<Date> dateValue(const std::string& key);
    std::optional<Bytes> dataValue(const std::string& key);
    std::optional<ValueList> listValue(const std::string& key);
    std::optional<ValueDict> dictValue(const std::string& key);

    // The file behind the store.
    std::filesystem::path filePath() const;

    // Tagged JSON form that keeps the value types apart (exposed for tests).
    static std::string encode(const ValueDict& values);
    // Nothing when the text is not a JSON object; entries that cannot be read are skipped, their keys
    // listed in `skipped`.
    static std::optional<ValueDict> decode(const std::string& text,
                                           std::vector<std::string>* skipped = nullptr);

private:
    UserDefaults() = default;
    void ensureLoadedLocked();
    // Writes the store; false (nothing written) when the file would pass kMaxFileBytes.
    bool writeLocked();
    // Drops the largest entries that `changes` does not name until the store fits kMaxFileBytes, after
    // keeping a copy of the file; false (nothing dropped) when even that cannot make it fit.
    bool makeRoomLocked(const ValueDict& changes);
    // Applies the changes (null values remove their keys; `replaceAll` drops every other key first) and
    // writes; a change the file could not hold is undone.
    void changeLocked(const ValueDict& changes, bool replaceAll);

    std::mutex lock_;
    std::filesystem::path loadedFrom_;
    ValueDict values_;
    // The file on disk holds what was not read: keep it aside before the next write.
    bool keepBeforeWrite_ = false;
};

} // namespace orvella
