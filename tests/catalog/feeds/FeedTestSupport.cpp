/*
 * Builds the isolated setting each feed test runs in, plus small helpers for file times and log
 * capture. FeedWorld points ORVELLA_RESOURCES at a private folder holding only a copy of the real
 * Info.plist, clears the shared object model and the user-defaults domain, and aims the data
 * server address at its loopback server. Its destructor puts the variable back. File ages are set
 * and read on the filesystem clock, and CapturedLog sends the shared logger to a string stream
 * while it lives.
 */
#include "FeedTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "catalog/feeds/AppSpecific.h"
#include "catalog/feeds/FeedObjectModel.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "platform/AppInfo.h"
#include "platform/UserDefaults.h"

namespace orvella::test {

namespace fs = std::filesystem;

// Any existing ORVELLA_RESOURCES value is remembered so the destructor can restore it, or unset
// the variable if there was none.
FeedWorld::FeedWorld() {
    fs::path real = resourcesDirectory();
    if (const char* old = std::getenv("ORVELLA_RESOURCES")) {
        previousResources_ = old;
        hadResources_ = true;
    }
    // Only Info.plist is copied. A test gets a built-in copy only by calling addResource, so
    // leaving it out is how a test has none.
    fs::copy_file(real / "Info.plist", resources_.path() / "Info.plist");
    setenv("ORVELLA_RESOURCES", resources_.path().c_str(), 1);
    FeedObjectModel::setShared(nullptr);
    UserDefaults::standard().removeDomain();
    // The loopback server's base address; the feeds append their own paths to it.
    setServerAddress(server.url(""));
}

FeedWorld::~FeedWorld() {
    if (hadResources_)
        setenv("ORVELLA_RESOURCES", previousResources_.c_str(), 1);
    else
        unsetenv("ORVELLA_RESOURCES");
    FeedObjectModel::setShared(nullptr);
}

void FeedWorld::addResource(const std::string& name, const std::string& bytes) {
    std::ofstream(resources_.path() / name, std::ios::binary) << bytes;
}

void FeedWorld::writeDocumentsFile(const std::string& name, const std::string& bytes, double ageSeconds) {
    fs::path path = pathForDocumentsFile(name);
    std::ofstream(path, std::ios::binary) << bytes;
    setFileAge(path, ageSeconds);
}

void FeedWorld::setLastVersionRunCurrent(bool current) {
    if (current)
        UserDefaults::standard().set("lastVersionRun", AppInfo::appVersion());
    else
        UserDefaults::standard().remove("lastVersionRun");
}

void FeedWorld::setServerAddress(const std::string& address) {
    UserDefaults::standard().set(AppSpecific::kDataServerAddressKey, address);
}

double fileAgeSeconds(const fs::path& path) {
    auto modified = fs::last_write_time(path);
    return std::chrono::duration<double>(fs::file_time_type::clock::now() - modified).count();
}

// The fractional seconds are converted to the filesystem clock's own duration before subtraction,
// so an age such as 600 or 2 * 86400 lands exactly.
void setFileAge(const fs::path& path, double ageSeconds) {
    auto when = fs::file_time_type::clock::now() - std::chrono::duration_cast<fs::file_time_type::duration>(
                                                       std::chrono::duration<double>(ageSeconds));
    fs::last_write_time(path, when);
}

CapturedLog::CapturedLog() {
    Logger::shared().setOutput(&out_);
}

// Once the capture ends, logging goes to std::cerr.
CapturedLog::~CapturedLog() {
    Logger::shared().setOutput(&std::cerr);
}

} // namespace orvella::test
