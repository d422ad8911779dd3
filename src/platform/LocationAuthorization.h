#pragma once
// Whether the user lets the application use the device's location. A desktop has no system-wide
// prompt, so the answer the user gave in the application is stored in the defaults
// ("locationAuthorizationStatus"); what the positioning service itself reports (it may refuse access)
// overrides a granted answer. Every change is broadcast as "locationAuthorizationChanged" with the new
// status as an integer.

#include <optional>

namespace orvella {

// Numbered as the platform's authorisation states.
enum class LocationAuthorizationStatus {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

class LocationAuthorization {
public:
    static const char* changedNotification() { return "locationAuthorizationChanged"; }
    static const char* storedAnswerKey() { return "locationAuthorizationStatus"; }

    // Denied or restricted when the positioning service says so; otherwise the stored answer, and not
    // determined when the user has never answered.
    static LocationAuthorizationStatus status();

    // The user's own answer in the application (what the positioning service reports aside).
    static LocationAuthorizationStatus answer();

    // Stores the user's answer and broadcasts the change.
    static void setAnswer(LocationAuthorizationStatus answer);

    // What the positioning service reports about access: restricted or denied when it refuses, nothing
    // when it has not refused (the stored answer then holds). The provider calls this.
    static void setServiceStatus(std::optional<LocationAuthorizationStatus> status);

    static bool isAuthorized(LocationAuthorizationStatus status) {
        return status == LocationAuthorizationStatus::authorizedAlways ||
               status == LocationAuthorizationStatus::authorizedWhenInUse;
    }
};

} // namespace orvella
