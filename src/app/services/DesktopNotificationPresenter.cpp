/*
 * Sends due notifications to the desktop notification service over D-Bus and maps the service's
 * ids back to request identifiers. Opening or closing a notification is then reported to the
 * stored notification centre, which is held weakly. When the bus is missing or Notify fails, the
 * presenter shows the in-app banner instead. installDesktopNotifications creates one presenter for
 * the whole run, connects it to a new centre and the notification worker, and starts the due
 * checks.
 */
#include "app/services/DesktopNotificationPresenter.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "app/services/AnalyticsClient.h"
#include "events/NotificationWorker.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/AppInfo.h"
#include "platform/DispatchQueue.h"
#include "ui/AnnounceView.h"

namespace orvella {

namespace {
constexpr const char* kDefaultAction = "default";
} // namespace

DesktopNotificationPresenter::DesktopNotificationPresenter(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Without a connection no signals are subscribed, and every present falls back to the banner.
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, "NotificationClosed", this,
                 SLOT(notificationClosed(uint, uint)));
}

void DesktopNotificationPresenter::present(const NotificationRequest& request) {
    if (!bus_.isConnected()) {
        showBanner(request);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    QVariantMap hints;
    hints.insert("desktop-entry", QString("orvella"));
    // The Notify arguments are: the app name, replaces-id 0 (always a new notification), no icon,
    // the summary, the body, the actions as key/label pairs, the hints, and -1 for the server's
    // default expiry.
    call << QString::fromStdString(AppInfo::appName()) << uint(0) << QString()
         << QString::fromStdString(request.content.title) << QString::fromStdString(request.content.body)
         << QStringList{kDefaultAction, QString::fromStdString(localizedString("Open"))} << hints << int(-1);
    // The call times out after 10000 ms. The watcher is parented to this object and deleted once
    // it has finished.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10000), this);
    // The request is captured by value because the reply arrives after present has returned.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            ORV_LOG_WARNING("The desktop did not show the notification: " +
                            reply.error().name().toStdString());
            showBanner(request);
            return;
        }
        // Only an accepted notification is recorded, keyed by the id the service assigned.
        shown_[reply.value()] = request.identifier;
    });
}

void DesktopNotificationPresenter::actionInvoked(uint id, const QString& actionKey) {
    auto it = shown_.find(id);
    // Signals for ids not in shown_, such as other applications' notifications, are ignored, as
    // are actions other than "default".
    if (it == shown_.end() || actionKey != kDefaultAction) return;
    const std::string identifier = it->second;
    // Erasing the entry means a later NotificationClosed for the same id finds nothing, so an
    // opened notification is not also forgotten.
    shown_.erase(it);
    if (auto center = center_.lock()) center->notificationActivated(identifier);
}

void DesktopNotificationPresenter::notificationClosed(uint id, uint) {
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    const std::string identifier = it->second;
    shown_.erase(it);
    if (auto center = center_.lock()) center->forgetPresented(identifier);
}

void DesktopNotificationPresenter::showBanner(const NotificationRequest& request) {
    // The banner has no action to open it by.
    if (auto center = center_.lock()) center->forgetPresented(request.identifier);
    QWidget* host = bannerHost_ ? bannerHost_() : nullptr;
    if (!host) return;
    std::string text = request.content.title;
    // A newline joins the two parts only when both are non-empty: title "Eclipse" with an empty
    // body shows just "Eclipse".
    if (!request.content.body.empty()) text += (text.empty() ? "" : "\n") + request.content.body;
    Announce::showMessage(text, host);
}

std::shared_ptr<StoredNotificationCenter>
installDesktopNotifications(DesktopNotificationPresenter::BannerHost bannerHost,
                            std::function<void(std::shared_ptr<CelestialObject>)> selectTarget) {
    // Lives for the run, like the centre it shows notifications for.
    static auto* presenter = new DesktopNotificationPresenter();
    // A later call replaces the banner host and the centre on the same presenter.
    presenter->setBannerHost(std::move(bannerHost));
    auto center = std::make_shared<StoredNotificationCenter>(
        mainQueue(), [](const NotificationRequest& request) { presenter->present(request); });
    // The centre is connected before it becomes current and before the due checks start, so
    // requests reloaded from disk can already report back.
    presenter->setCenter(center);
    LocalNotificationCenter::setCurrent(center);

    NotificationWorker& worker = NotificationWorker::shared();
    worker.setOpenedReporter([](const std::string& title, const std::string& body,
                                const std::string& targetId, const std::string& topic) {
        AnalyticsClient::shared().sendOpenedNotification(title, body, targetId, topic);
    });
    if (selectTarget) worker.setTargetSelector(std::move(selectTarget));
    worker.setup();
    center->startDueChecks();
    return center;
}

} // namespace orvella
