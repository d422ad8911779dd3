#pragma once
// The settings file "orvella/settings.json" in the documents folder. It holds the client id: a random
// 64-bit number drawn once per installation that identifies it in usage messages, the remote debug
// switch and the about screen.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvella {

struct AppSettings {
    std::optional<std::uint64_t> clientId;

    // Reads the file into this value (a missing or broken file logs a warning and keeps the value; a broken
    // one, or one larger than kMaxFileBytes, is moved aside to "settings.json.bak" unread), then makes sure
    // an id exists.
    void load();
    // The file holds one number ({"clientId":18446744073709551615} is 34 bytes): far more is not settings.
    static constexpr std::uintmax_t kMaxFileBytes = 4096;
    // Draws an id from the system's secure random source when there is none, and logs the settings at
    // debug level (the id identifies the installation, so it stays out of ordinary logs).
    void ensureClientId();

    // Writes the value once, kFirstWriteDelay seconds from now, from the main queue; a failed write is
    // tried again up to kWriteRetries times, after 10, 20, 40... seconds.
    static void saveLater(AppSettings value);
    static constexpr double kFirstWriteDelay = 5;
    static constexpr int kWriteRetries = 5;
    // Writes the value now (atomically), readable by the user only; false (logged as an error) when the
    // write failed.
    static bool write(const AppSettings& value);

    // The documents folder + "orvella/settings.json".
    static std::filesystem::path appSettingsURL();

    // {"clientId":<decimal>} or {} without an id; other keys are ignored when reading. The error text
    // says why a document does not decode.
    std::string encode() const;
    static std::optional<AppSettings> decode(std::string_view json, std::string* error = nullptr);
    std::string debugDescription() const;

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

// The settings of the running program; only load() and ensureClientId() change it.
AppSettings& appSettings();

} // namespace orvella
