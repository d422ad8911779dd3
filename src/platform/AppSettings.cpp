#include "platform/AppSettings.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/random.h>

#include <nlohmann/json.hpp>

#include "foundation/Bundle.h"
#include "foundation/DocumentsFiles.h"
#include "foundation/Fatal.h"
#include "foundation/FileUtil.h"
#include "foundation/Logger.h"
#include "platform/DispatchQueue.h"
#include "platform/Timer.h"

namespace orvella {

AppSettings& appSettings() {
    static AppSettings settings;
    return settings;
}

std::filesystem::path AppSettings::appSettingsURL() {
    return pathForDocumentsFile(kAppSettingsFile);
}

std::string AppSettings::encode() const {
    nlohmann::json j = nlohmann::json::object();
    if (clientId) j["clientId"] = *clientId;
    return j.dump();
}

std::optional<AppSettings> AppSettings::decode(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AppSettings> {
        if (error) *error = why;
        return std::nullopt;
    };
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("The settings file is not valid JSON");
    if (!j.is_object()) return fail("The settings file does not hold a JSON object");
    AppSettings out;
    if (auto it = j.find("clientId"); it != j.end() && !it->is_null()) {
        // Only exact non-negative whole numbers fit; nlohmann-json keeps 64-bit values exact.
        if (it->is_number_unsigned())
            out.clientId = it->get<std::uint64_t>();
        else if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
            out.clientId = std::uint64_t(it->get<std::int64_t>());
        else
            return fail("The value of clientId is not an unsigned 64-bit integer");
    }
    return out;
}

std::string AppSettings::debugDescription() const {
    return "AppSettings(clientId: " + (clientId ? std::to_string(*clientId) : std::string("nil")) + ")";
}

void AppSettings::load() {
    std::filesystem::path path = appSettingsURL();
    std::string error;
    auto read = readFileUpTo(path, kMaxFileBytes);
    if (read.tooLarge) {
        auto backup = moveAsideAsBackup(path);
        ORV_LOG_WARNING("The settings file " + path.filename().string() + " is larger than " +
                        std::to_string(kMaxFileBytes) + " bytes and was not read" +
                        (backup ? "; it was kept as " + backup->string() : std::string()));
    } else if (auto& text = read.bytes) {
        if (auto decoded = decode(*text, &error)) {
            *this = *decoded;
        } else {
            // A new id is drawn and written over it: the old file is kept aside first.
            auto backup = moveAsideAsBackup(path);
            ORV_LOG_WARNING(error + (backup ? "; the file was kept as " + backup->string() : std::string()));
        }
    } else if (std::filesystem::exists(path)) {
        ORV_LOG_WARNING("The settings file " + path.filename().string() + " could not be read");
    } else {
        ORV_LOG_INFO("No settings file yet: " + path.filename().string() + " is made now");
    }
    ensureClientId();
}

void AppSettings::ensureClientId() {
    if (!clientId) {
        std::uint64_t id = 0;
        auto* bytes = reinterpret_cast<unsigned char*>(&id);
        std::size_t got = 0;
        while (got < sizeof id) {
            ssize_t n = getrandom(bytes + got, sizeof id - got, 0);
            if (n > 0)
                got += std::size_t(n);
            else if (errno != EINTR)
                fatal("The system's random source is not available");
        }
        clientId = id;
    }
    ORV_LOG_DEBUG("settings = " + debugDescription());
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(*clientId));
    ORV_LOG_DEBUG(std::string("clientId = ") + hex);
}

namespace {

// Writes the value after `delay` seconds; a failed write is tried again, `retries` more times, each
// after twice the wait before.
void writeAfter(AppSettings value, double delay, int retries) {
    Timer::scheduled(delay, false, [value, delay, retries](Timer&) {
        if (AppSettings::write(value) || retries <= 0) return;
        ORV_LOG_WARNING("Trying to write the settings file again in " + std::to_string(int(2 * delay)) +
                        " seconds");
        writeAfter(value, 2 * delay, retries - 1);
    });
}

} // namespace

void AppSettings::saveLater(AppSettings value) {
    mainQueue().async([value] { writeAfter(value, kFirstWriteDelay, kWriteRetries); });
}

bool AppSettings::write(const AppSettings& value) {
    std::filesystem::path path = appSettingsURL();
    ORV_LOG_INFO("save to " + path.string());
    if (writeFileAtomically(path, value.encode(), FileAccess::privateToUser)) return true;
    ORV_LOG_ERROR("Could not write the settings file " + path.string());
    return false;
}

} // namespace orvella
