#pragma once
// A private documents folder and resources folder for one feed test, the data server address pointing at
// a loopback server, and a fresh record model.

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "LoopbackServer.h"
#include "TestSupport.h"

namespace orvella::test {

class FeedWorld {
public:
    FeedWorld();
    ~FeedWorld();

    // Writes a built-in copy into the private resources folder.
    void addResource(const std::string& name, const std::string& bytes);
    // Writes the documents copy and dates it `ageSeconds` back.
    void writeDocumentsFile(const std::string& name, const std::string& bytes, double ageSeconds = 0);
    // Marks the previous run as this version (the documents copies count) or removes the mark.
    void setLastVersionRunCurrent(bool current);
    void setServerAddress(const std::string& address);

    LoopbackServer server;

private:
    TempHome home_;
    TempDir resources_;
    std::string previousResources_;
    bool hadResources_ = false;
};

// The logger's lines while it lives.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// Seconds since the file's last modification (fractional).
double fileAgeSeconds(const std::filesystem::path& path);
// Sets the file's modification time to `ageSeconds` ago.
void setFileAge(const std::filesystem::path& path, double ageSeconds);

} // namespace orvella::test
