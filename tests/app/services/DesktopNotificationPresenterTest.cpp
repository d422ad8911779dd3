/*
 * Tests the desktop notification presenter on a private D-Bus session. A fake notification service
 * records each Notify call and returns an id. A StoredNotificationCenter driven by a ManualQueue
 * hands due requests to the presenter, and the NotificationWorker selects the target when an
 * action comes in. Without a service, or without a bus, the text goes to the in-app announce
 * banner instead; signals count only from the service's own connection, and a closed notification
 * can no longer be activated.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QWidget>

#include "ServicesTestSupport.h"
#include "SkyTestSupport.h"
#include "TestSupport.h"
#include "app/services/DesktopNotificationPresenter.h"
#include "events/AlertInfo.h"
#include "events/NotificationWorker.h"
#include "sky/Star.h"
#include "ui/AnnounceView.h"
#include "ui/kit/Label.h"

using namespace orvella;

namespace {
// The desktop's notification service, as far as the presenter uses it.
class FakeNotificationService : public QDBusVirtualObject {
public:
    // What one Notify call carried, with the id the fake replied with.
    struct Shown {
        QString appName, summary, body;
        QStringList actions;
        uint id;
    };
    std::vector<Shown> shown;
    // Incremented before use, so the first notification gets id 41.
    uint nextId = 40;

    // Describes Notify with eight inputs and an id returned, plus the two signals the tests emit.
    QString introspect(const QString&) const override {
        return R"(<interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/></method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface>)";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Only an eight-argument Notify is handled; returning false leaves other messages
        // unanswered here.
        if (message.member() != "Notify" || message.arguments().size() != 8) return false;
        const QVariantList a = message.arguments();
        // Arguments 0, 3, 4 and 5 are the app name, summary, body and action list.
        shown.push_back({a[0].toString(), a[3].toString(), a[4].toString(), a[5].toStringList(), ++nextId});
        connection.send(message.createReply(QVariant::fromValue(nextId)));
        return true;
    }
};

// A request due 10 s after it is added, with the alert info (target, topic and id) stored in its
// content for the worker to read back.
NotificationRequest request(const std::string& id, const std::string& targetId) {
    NotificationRequest r;
    r.identifier = id;
    r.content.title = "🌕 Full Moon";
    r.content.body = "The Moon is full tonight.";
    AlertInfo info;
    info.targetId = targetId;
    info.topic = "moon.phase";
    info.Id = id;
    storeAlertInfo(info, r.content);
    r.timeInterval = 10;
    return r;
}

// Sends the signal on the presenter's path and interface from the given connection, which decides
// the sender the presenter sees.
void emitSignal(QDBusConnection& from, const char* name, uint id, const QVariant& second) {
    QDBusMessage signal = QDBusMessage::createSignal(DesktopNotificationPresenter::kPath,
                                                     DesktopNotificationPresenter::kInterface, name);
    signal << QVariant::fromValue(id) << second;
    from.send(signal);
}
} // namespace

TEST(DesktopNotifications, FakeServiceShowsThemAndItsActionSelectsTheTargetOnceReady) {
    // The test reruns itself inside a private bus session and here only checks the child's exit
    // status; it is skipped without dbus-run-session.
    if (!test::insidePrivateBus()) {
        auto status = test::rerunOnPrivateBus();
        if (!status) GTEST_SKIP() << "dbus-run-session is not installed";
        EXPECT_EQ(*status, 0);
        return;
    }
    test::ensureServicesApplication();
    test::TempHome home;
    auto earth = std::make_shared<test::TestEarth>();
    setHomePlanet(earth);
    // Stars are loaded only if no Sun exists yet.
    if (!Star::getSun()) {
        ASSERT_TRUE(Star::loadStarsFrom(test::fixturePath("catalog")));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    ManualQueue queue;
    DesktopNotificationPresenter presenter(bus);
    QWidget window;
    window.resize(400, 300);
    presenter.setBannerHost([&] { return &window; });
    // The center presents due requests through the presenter; its clock is 1000 s plus the manual
    // queue's time.
    auto center = std::make_shared<StoredNotificationCenter>(
        queue, [&](const NotificationRequest& r) { presenter.present(r); },
        [&] { return Date{1000 + queue.now()}; });
    presenter.setCenter(center);
    NotificationWorker worker;
    std::vector<std::string> selected;
    worker.setTargetSelector([&](std::shared_ptr<CelestialObject> object) {
        // Records each selected object's unique id, or "?".
        selected.push_back(object->uniqueId().value_or("?"));
    });
    center->setDelegate(&worker);

    // No notification service on the bus yet: the in-app banner shows the text.
    center->add(request("early", "s0"));
    queue.advance(10);
    // The banner shows title and body joined by a newline.
    ASSERT_TRUE(test::pumpEventsUntil([] { return !announceView()->messageLabel()->text().empty(); }));
    EXPECT_EQ(announceView()->messageLabel()->text(), "🌕 Full Moon\nThe Moon is full tonight.");

    // The desktop's service on a connection of its own.
    QDBusConnection service =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications");
    FakeNotificationService fake;
    ASSERT_TRUE(service.registerVirtualObject(DesktopNotificationPresenter::kPath, &fake));
    // Once the well-known name is registered, later notifications go to the fake service instead
    // of the banner.
    ASSERT_TRUE(service.registerService(DesktopNotificationPresenter::kService));

    center->add(request("moon.phase-1", "s0"));
    queue.advance(10);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return presenter.shown().size() == 1; }));
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown[0].summary.toStdString(), "🌕 Full Moon");
    EXPECT_EQ(fake.shown[0].body.toStdString(), "The Moon is full tonight.");
    // Two action entries: the key default and its label Open.
    EXPECT_EQ(fake.shown[0].actions.join("|").toStdString(), "default|Open");
    const uint id = fake.shown[0].id;

    // The same signal from someone else on the bus is not heard.
    QDBusConnection stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stranger");
    emitSignal(stranger, "ActionInvoked", id, QString("default"));
    // Pumps 0.3 s to give an unheeded signal time to arrive.
    test::pumpEventsUntil([] { return false; }, 0.3);
    EXPECT_EQ(presenter.shown().size(), 1u);
    EXPECT_TRUE(worker.queue().empty());

    // Opened before the application is ready: the worker keeps it until it is.
    emitSignal(service, "ActionInvoked", id, QString("default"));
    // The action removes the notification from the presenter's list and hands it to the worker,
    // which queues it.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return presenter.shown().empty(); }));
    EXPECT_EQ(worker.queue().size(), 1u);
    EXPECT_TRUE(selected.empty());
    // Becoming ready delivers the queued selection at once.
    worker.setReady(true);
    EXPECT_EQ(selected, std::vector<std::string>{"s0"});

    // A closed notification is forgotten: opening it later does nothing.
    center->add(request("moon.phase-2", "s0"));
    queue.advance(10);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return presenter.shown().size() == 1; }));
    const uint second = fake.shown.back().id;
    emitSignal(service, "NotificationClosed", second, QVariant::fromValue(uint(2)));
    ASSERT_TRUE(test::pumpEventsUntil([&] { return presenter.shown().empty(); }));
    // The close also removed it from the center.
    EXPECT_EQ(center->presentedCount(), 0u);
    // Activating it by identifier now fails, and the later action signal selects nothing.
    EXPECT_FALSE(center->notificationActivated("moon.phase-2"));
    emitSignal(service, "ActionInvoked", second, QString("default"));
    test::pumpEventsUntil([] { return false; }, 0.2);
    EXPECT_EQ(selected.size(), 1u);

    service.unregisterService(DesktopNotificationPresenter::kService);
    setHomePlanet(nullptr);
}

TEST(DesktopNotifications, WithoutASessionBusTheBannerShowsIt) {
    test::ensureServicesApplication();
    test::TempHome home;
    QDBusConnection none =
        QDBusConnection::connectToBus(QString("unix:path=/nonexistent/orvella-bus"), "no-bus");
    ASSERT_FALSE(none.isConnected());
    DesktopNotificationPresenter presenter(none);
    EXPECT_FALSE(presenter.busConnected());
    QWidget window;
    window.resize(400, 300);
    presenter.setBannerHost([&] { return &window; });
    NotificationRequest r = request("reminder-1", "p5");
    r.content.title = "🔭 Sky report";
    r.content.body = "Jupiter is well placed tonight.";
    presenter.present(r);
    EXPECT_EQ(announceView()->messageLabel()->text(), "🔭 Sky report\nJupiter is well placed tonight.");
    // Nothing is tracked as shown on the desktop.
    EXPECT_TRUE(presenter.shown().empty());
}
