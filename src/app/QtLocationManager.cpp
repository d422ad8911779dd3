#include "app/QtLocationManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGeoPositionInfoSource>
#include <QStringList>
#include <cmath>

#include "foundation/Logger.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

// Qt's GeoClue source is made whether or not the GeoClue service can be reached; without it the source
// waits for ever and reports nothing. It counts only when the system bus has the service (running or
// startable).
bool geoClueReachable() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    const QString service = QStringLiteral("org.freedesktop.GeoClue2");
    if (bus.interface()->isServiceRegistered(service)) return true;
    const QDBusReply<QStringList> startable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return startable.isValid() && startable.value().contains(service);
}

} // namespace

QtLocationManager::QtLocationManager() : context_(std::make_unique<QObject>()) {
    source_ = QGeoPositionInfoSource::createDefaultSource(context_.get());
    if (source_ && source_->sourceName() == QStringLiteral("geoclue2") && !geoClueReachable()) {
        ORV_LOG_INFO("Location services: no GeoClue service on the system bus");
        delete source_;
        source_ = nullptr;
    }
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
    // A source that never answers counts as none: no position within the time is reported as an error.
    source_->requestUpdate(kFirstFixTimeoutMs);
}

} // namespace orvella
