#include "foundation/Bundle.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Fatal.h"

namespace orvella {

namespace fs = std::filesystem;

namespace {

fs::path executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path computeResourcesDirectory() {
    if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
    fs::path exeDir = executableDirectory();
    std::error_code ec;
    for (const fs::path& candidate : {exeDir / "resources", exeDir.parent_path() / "resources",
                                      exeDir.parent_path() / "share" / "orvella" / "resources"}) {
        if (!exeDir.empty() && fs::is_directory(candidate, ec)) return candidate;
    }
#ifdef ORVELLA_DEFAULT_RESOURCES
    return ORVELLA_DEFAULT_RESOURCES;
#else
    return "resources";
#endif
}

} // namespace

fs::path resourcesDirectory() {
    // The environment wins at every call so tests can point at fixtures.
    if (const char* env = std::getenv("ORVELLA_RESOURCES"); env && *env) return env;
    static const fs::path dir = computeResourcesDirectory();
    return dir;
}

fs::path documentsDirectory() {
    fs::path dir;
    if (const char* env = std::getenv("ORVELLA_HOME"); env && *env) {
        dir = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = fs::path(xdg) / "Orvella";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = fs::path(home) / ".local" / "share" / "Orvella";
    } else {
        fatal("No documents folder: set ORVELLA_HOME or HOME");
    }
    std::error_code ec;
    // The user's own data: a folder made here is theirs alone, whatever the umask.
    if (!fs::exists(dir, ec) && fs::create_directories(dir, ec)) ::chmod(dir.c_str(), 0700);
    return dir;
}

fs::path pathForDocumentsFile(const std::string& fileName) {
    return documentsDirectory() / fileName;
}

std::optional<fs::path> bundleResource(const std::string& name, const std::string& type) {
    fs::path p = resourcesDirectory() / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    return std::nullopt;
}

fs::path pathForBundleFile(const std::string& fileName) {
    auto p = bundleResource(fileName);
    if (!p) fatal("Missing resource " + fileName);
    return *p;
}

} // namespace orvella
