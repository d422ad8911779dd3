#pragma once
// The device's position from Qt Positioning (the desktop's positioning service, GeoClue on Linux):
// start() asks the default source for updates every 100 m or so; the authorisation state follows what
// the source reports. Where the system has no positioning source (GeoClue's counts only when the system
// bus has the GeoClue service), available() is false and start-up keeps the fixed manager.

#include <QObject>
#include <memory>
#include <optional>

#include "platform/LocationManager.h"

class QGeoPositionInfoSource;

namespace orvella {

class QtLocationManager : public LocationManager {
public:
    QtLocationManager();
    ~QtLocationManager() override;

    // How long the first fix may take before the source counts as no service, in milliseconds.
    static constexpr int kFirstFixTimeoutMs = 30000;

    // Whether Qt has a positioning source on this system.
    bool available() const { return source_ != nullptr; }

    std::optional<GeoCoordinate> location() const override { return fix_; }
    void start() override;
    LocationAuthorizationStatus authorizationStatus() const override { return status_; }
    std::optional<double> heading() const override { return heading_; }
    std::optional<double> headingAccuracy() const override { return headingAccuracy_; }
    bool hasService() const override { return source_ != nullptr && !failed_; }

private:
    QGeoPositionInfoSource* source_ = nullptr;
    std::unique_ptr<QObject> context_;
    std::optional<GeoCoordinate> fix_;
    std::optional<double> heading_;
    std::optional<double> headingAccuracy_;
    LocationAuthorizationStatus status_ = LocationAuthorizationStatus::notDetermined;
    bool failed_ = false;
};

} // namespace orvella
