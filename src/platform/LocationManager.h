#pragma once
// The device's position from location services. The application installs a provider backed by the
// desktop's positioning service; without one there is no fix.

#include <functional>
#include <memory>
#include <optional>

#include "platform/LocationAuthorization.h"

namespace orvella {

struct GeoCoordinate {
    double latitude = 0;  // degrees, north positive
    double longitude = 0; // degrees, east positive
};

class LocationManager {
public:
    virtual ~LocationManager() = default;

    // The latest fix, if any.
    virtual std::optional<GeoCoordinate> location() const = 0;
    // Asks for permission where the provider needs it, then starts position and heading updates.
    virtual void start() {}
    virtual LocationAuthorizationStatus authorizationStatus() const {
        return LocationAuthorizationStatus::notDetermined;
    }
    // The latest heading, degrees clockwise from true north, if the provider has one.
    virtual std::optional<double> heading() const { return std::nullopt; }
    // How far the latest heading may be off, degrees, where the sensor says.
    virtual std::optional<double> headingAccuracy() const { return std::nullopt; }
    // Whether the platform has a positioning service that can give a fix: false without one, or once it
    // has failed. A failure is broadcast as serviceUnavailableNotification().
    virtual bool hasService() const { return false; }
    static const char* serviceUnavailableNotification() { return "locationServiceUnavailable"; }

    // The one shared manager (desired accuracy and distance filter 100 m where the provider has them).
    static LocationManager& shared();
    // Installs a manager; nullptr puts the fixed stand-in back.
    static void setShared(std::shared_ptr<LocationManager> manager);
};

// A manager with a position set by hand (tests, a stored or simulated position); without one it stands for
// a platform without positioning.
class FixedLocationManager : public LocationManager {
public:
    std::optional<GeoCoordinate> location() const override { return fix; }
    bool hasService() const override { return fix.has_value(); }
    LocationAuthorizationStatus authorizationStatus() const override { return status; }
    std::optional<double> heading() const override { return fixedHeading; }
    std::optional<double> headingAccuracy() const override { return fixedHeadingAccuracy; }
    std::optional<GeoCoordinate> fix;
    LocationAuthorizationStatus status = LocationAuthorizationStatus::notDetermined;
    std::optional<double> fixedHeading;
    std::optional<double> fixedHeadingAccuracy;
};

} // namespace orvella
