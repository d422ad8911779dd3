#pragma once
// The remote debug switch: asks the data server whether this installation is on the list of debug
// clients ("/orvella/debugEnabledClients.json", a JSON array of client ids in lower-case hexadecimal).
// Only an https data server address is asked. The flag is atomic: the answer arrives on the HTTP
// client's thread. Whoever needs the flag registers for the answer instead of reading it early.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"

namespace orvella {

class DebugMode {
public:
    static DebugMode& shared();

    bool enabled() const { return enabled_.load(); }

    // The list's address on the data server, or nothing when the address is not set or not https.
    static std::optional<std::string> debugListURL();

    // Asks the data server (GET, 60 s, cache ignored). Nothing happens without an https address.
    void load();
    // Asks this address with this client (tests).
    void loadFrom(const std::string& url, HttpClient& client);

    // Runs on the main queue after every answer that decoded, with the flag's new value. Handlers stay
    // registered for the whole run (an answer comes at each activation).
    void onAnswer(std::function<void(bool enabled)> handler);

    // The answer's body: the flag when it is a JSON array of texts, else nothing.
    static std::optional<bool> decodeList(const std::string& body, const std::string& clientId);

    // Back to the state at launch (tests).
    void reset();

private:
    DebugMode() = default;
    std::atomic<bool> enabled_{false};
    std::mutex lock_;
    std::vector<std::function<void(bool)>> handlers_;
};

} // namespace orvella
