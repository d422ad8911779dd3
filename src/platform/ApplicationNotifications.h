#pragma once
// Names of the application's life-cycle broadcasts. The application shell posts them from the main
// queue; a normal quit always posts applicationWillTerminate before the process ends.

namespace orvella {

inline constexpr const char* applicationWillResignActive = "applicationWillResignActive";
inline constexpr const char* applicationWillTerminate = "applicationWillTerminate";
inline constexpr const char* applicationDidBecomeActive = "applicationDidBecomeActive";
// Memory is short: the caches drop part of what they hold.
inline constexpr const char* applicationDidReceiveMemoryWarning = "applicationDidReceiveMemoryWarning";

} // namespace orvella
