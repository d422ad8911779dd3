#pragma once
// Names of the application life-cycle broadcasts.

namespace orvella::AppNotifications {

inline constexpr const char* willResignActive = "applicationWillResignActive";
inline constexpr const char* willTerminate = "applicationWillTerminate";
inline constexpr const char* didBecomeActive = "applicationDidBecomeActive";
inline constexpr const char* memoryWarning = "applicationDidReceiveMemoryWarning";

} // namespace orvella::AppNotifications
