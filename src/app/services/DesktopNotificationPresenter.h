#pragma once
// Shows due sky-event notifications on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus): title, body and a default "Open" action. Opening
// one hands it to the notification centre, whose delegate (the notification worker) selects the target
// in the sky; a closed one is forgotten. Without a session bus or notification service the in-app
// banner shows the text instead. Only signals from the service's owner of the bus name are heard.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/StoredNotificationCenter.h"

class QWidget;

namespace orvella {

class CelestialObject;

class DesktopNotificationPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";

    // Where the banner appears when the desktop cannot show the notification (the main window).
    using BannerHost = std::function<QWidget*()>;

    explicit DesktopNotificationPresenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                          QObject* parent = nullptr);

    void setCenter(std::weak_ptr<StoredNotificationCenter> center) { center_ = std::move(center); }
    void setBannerHost(BannerHost host) { bannerHost_ = std::move(host); }

    bool busConnected() const { return bus_.isConnected(); }

    // Shows the request (main thread); the desktop's answer comes later.
    void present(const NotificationRequest& request);

    // Notifications on the desktop that can still be opened: the service's id -> request identifier.
    const std::map<std::uint32_t, std::string>& shown() const { return shown_; }

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    void showBanner(const NotificationRequest& request);

    QDBusConnection bus_;
    std::weak_ptr<StoredNotificationCenter> center_;
    BannerHost bannerHost_;
    std::map<std::uint32_t, std::string> shown_;
};

// Makes the stored notification centre the current one with this presenter, the notification worker
// its delegate (a tapped notification also sends the opened-notification usage message) and starts its
// due checks, which also fire the requests reloaded from disk. Call once the main queue runs on the Qt
// event loop. `selectTarget` is how the sky selects and looks at an opened notification's object.
std::shared_ptr<StoredNotificationCenter>
installDesktopNotifications(DesktopNotificationPresenter::BannerHost bannerHost,
                            std::function<void(std::shared_ptr<CelestialObject>)> selectTarget);

} // namespace orvella
