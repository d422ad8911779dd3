#include "app/QtLocationManager.h"

#include <QGeoPositionInfoSource>
#include <cmath>

#include "foundation/Logger.h"
#include "platform/NotificationCenter.h"

namespace orvella {

QtLocationManager::QtLocationManager() : context_(std::make_unique<QObject>()) {
    source_ = QGeoPositionInfoSource::createDefaultSource(context_.get());
    if (!source_) {
        status_ = LocationAuthorizationStatus::restricted;
        return;
    }
    // About 100 m accuracy is plenty for the sky; updates at most every 10 s.
    source_->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    source_->setUpdateInterval(10000);
    QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, context_.get(),
                     [this](const QGeoPositionInfo& info) {
                         if (!info.isValid()) return;
                         const QGeoCoordinate c = info.coordinate();
                         if (!c.isValid()) return;
                         status_ = LocationAuthorizationStatus::authorizedWhenInUse;
                         fix_ = GeoCoordinate{c.latitude(), c.longitude()};
                         failed_ = false;
                         if (info.hasAttribute(QGeoPositionInfo::Direction)) {
                             const double d = info.attribute(QGeoPositionInfo::Direction);
                             if (std::isfinite(d)) heading_ = d;
                         }
                         if (info.hasAttribute(QGeoPositionInfo::DirectionAccuracy)) {
                             const double a = info.attribute(QGeoPositionInfo::DirectionAccuracy);
                             if (std::isfinite(a) && a >= 0) headingAccuracy_ = a;
                         }
                     });
    QObject::connect(
        source_, &QGeoPositionInfoSource::errorOccurred, context_.get(),
        [this](QGeoPositionInfoSource::Error error) {
            if (error == QGeoPositionInfoSource::NoError) return;
            // Without a fix so far, the source is taken as no service at all (an update
            // that merely timed out after a fix is not).
            if (!fix_ && !failed_) {
                failed_ = true;
                NotificationCenter::shared().post(LocationManager::serviceUnavailableNotification());
            }
            if (error == QGeoPositionInfoSource::AccessError) {
                status_ = LocationAuthorizationStatus::denied;
                LocationAuthorization::setServiceStatus(status_);
                ORV_LOG_WARNING("Location services: access denied");
            } else {
                ORV_LOG_WARNING("Location services: no position (" + std::to_string(int(error)) + ")");
            }
        });
}

QtLocationManager::~QtLocationManager() = default;

void QtLocationManager::start() {
    if (!source_) return;
    // The user's answer in the application comes first: no positioning after a refusal.
    const auto answer = LocationAuthorization::status();
    if (answer == LocationAuthorizationStatus::denied || answer == LocationAuthorizationStatus::restricted) {
        status_ = answer;
        return;
    }
    if (status_ == LocationAuthorizationStatus::notDetermined)
        status_ = LocationAuthorizationStatus::authorizedWhenInUse;
    source_->startUpdates();
}

} // namespace orvella
