#include "foundation/DocumentsFiles.h"

#include <fnmatch.h>
#include <set>

#include "foundation/FileUtil.h"

namespace orvella {

namespace {

// The list as patterns ('*' standing for any part of a name, never for a '/').
const std::vector<std::string>& documentsFilePatterns() {
    static const std::vector<std::string> patterns = {
        kDefaultsFile,
        std::string(kDefaultsFile) + kFullCopySuffix,
        std::string(kDefaultsFile) + kCrashCopyMark + "*" + kBackupSuffix,
        kAppSettingsFile,
        kLocationFile,
        kBookmarksFile,
        std::string(kBookmarksFile) + kBackupSuffix,
        kPendingNotificationsFile,
        kAsteroidOrbitsFile,
        kCometsFile,
        kMoonsFile,
        kSatellitesFile,
        kExoplanetsFile,
        std::string(kPlacedConstellationsPrefix) + "*" + kPlacedConstellationsSuffix,
        std::string(kCalendarFolder) + "/*" + kCalendarEventSuffix,
    };
    return patterns;
}

} // namespace

bool isDocumentsFile(const std::string& relativePath) {
    for (const auto& pattern : documentsFilePatterns())
        if (::fnmatch(pattern.c_str(), relativePath.c_str(), FNM_PATHNAME) == 0) return true;
    return false;
}

std::vector<std::filesystem::path> removeInterruptedDocumentsWrites(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> subfolders;
    for (const auto& pattern : documentsFilePatterns())
        subfolders.insert(std::filesystem::path(pattern).parent_path());
    std::vector<std::filesystem::path> removed;
    for (const auto& subfolder : subfolders) {
        auto inside = removeInterruptedWrites(folder / subfolder, [&](const std::string& fileName) {
            return isDocumentsFile((subfolder / fileName).generic_string());
        });
        removed.insert(removed.end(), inside.begin(), inside.end());
    }
    return removed;
}

} // namespace orvella
