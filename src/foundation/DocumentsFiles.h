#pragma once
// The files the program writes in the documents folder, named in one place. Each writer takes its file's
// name from here, and the clean-up of what interrupted writes left beside them (a temporary
// "<file>.tmp-XXXXXX", FileUtil.h) knows every one of them by this list and touches nothing else: the
// folder may be one the user also keeps files in.

#include <filesystem>
#include <string>
#include <vector>

namespace orvella {

// The stores, by their path in the documents folder.
inline constexpr char kDefaultsFile[] = "defaults.json";
inline constexpr char kAppSettingsFile[] = "orvella/settings.json";
inline constexpr char kLocationFile[] = "Location.plist";
inline constexpr char kBookmarksFile[] = "bookmarks.plist";
inline constexpr char kPendingNotificationsFile[] = "pendingNotifications.json";
// The feeds' stored copies.
inline constexpr char kAsteroidOrbitsFile[] = "asteroidOrbits.json";
inline constexpr char kCometsFile[] = "comets.json";
inline constexpr char kMoonsFile[] = "moons.json";
inline constexpr char kSatellitesFile[] = "satellites.json";
inline constexpr char kExoplanetsFile[] = "exoplanets.db";
// The constellations placed by hand, a file for each style of lines: "constellations_<style>.plist".
inline constexpr char kPlacedConstellationsPrefix[] = "constellations_";
inline constexpr char kPlacedConstellationsSuffix[] = ".plist";
// The events handed to the desktop's calendar: "Calendar/<event>.ics".
inline constexpr char kCalendarFolder[] = "Calendar";
inline constexpr char kCalendarEventSuffix[] = ".ics";
// Copies kept beside a store: the bookmarks before an import rewrites them ("bookmarks.plist.bak"), the
// defaults before a full file gives way ("defaults.json.full.bak") and before a crash wipe
// ("defaults.json.crashed-<UTC time>.bak").
inline constexpr char kBackupSuffix[] = ".bak";
inline constexpr char kFullCopySuffix[] = ".full.bak";
inline constexpr char kCrashCopyMark[] = ".crashed-";

// Whether the path (relative to the documents folder, '/' between folders) names a file of the list.
bool isDocumentsFile(const std::string& relativePath);

// Removes the temporaries that writes interrupted by a crash, a kill or a power cut left beside the
// list's files, in the documents folder `folder` and its subfolders that hold them; nothing else (see
// removeInterruptedWrites). Only for a run that holds the folder, before it writes anything. The paths
// removed.
std::vector<std::filesystem::path> removeInterruptedDocumentsWrites(const std::filesystem::path& folder);

} // namespace orvella
