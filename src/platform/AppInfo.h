#pragma once
// What the application is: names, version and build from resources/Info.plist, the user's preferred
// language, and the machine's hardware model.

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace orvella::AppInfo {

// "AppFullName" and "CFBundleDisplayName", from the localised info dictionary (Info-<language>.plist)
// when it holds the key as text, else from Info.plist; missing text stops the program.
std::string appFullName();
std::string appName();
// The first of the user default "AppleLanguages"; without it, the language of the environment
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as a code like "de-DE", or "en".
std::string currentLanguage();
// "CFBundleShortVersionString" and "CFBundleVersion"; empty text when missing.
std::string appVersion();
std::string appBuild();
// The key's value when it is text, else "Unknown".
std::string infoString(const std::string& key);
// The hardware model identifier (the kernel's machine name, e.g. "x86_64").
std::string deviceModel();

// The info dictionary as read from the resources (tests swap resources folders).
Value infoDictionary();

} // namespace orvella::AppInfo
