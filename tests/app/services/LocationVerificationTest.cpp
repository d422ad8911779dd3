/*
 * Tests when LocationVerification offers the location settings. setup records the check date and,
 * unless the last check is under 14 days old, schedules a check after kDelay seconds.
 * checkLocation alerts only when the current place follows location services that have no
 * position, and watchService reacts to authorization changes and service failures. The fixture
 * gives it a host made of the presenting screen and a settings callback, swaps in a
 * FixedLocationManager, and drives time through the manual main queue.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "ServicesTestSupport.h"
#include "TestSupport.h"
#include "app/services/LocationVerification.h"
#include "astro/Location.h"
#include "platform/DispatchQueue.h"
#include "platform/LocationAuthorization.h"
#include "platform/LocationManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/ViewController.h"

using namespace orvella;

namespace {
// Delivers Qt's events until the focus is on the widget (focus changes arrive as events).
bool focusReaches(const std::function<bool()>& condition) {
    // At most 500 rounds of up to 10 ms each, about five seconds, before giving up with the last
    // result.
    for (int i = 0; i < 500 && !condition(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

struct Verification : ::testing::Test {
    test::TempHome home;
    std::shared_ptr<ui::ViewController> screen;
    // Installed as the shared LocationManager in SetUp; tests set or clear its fix.
    std::shared_ptr<FixedLocationManager> manager = std::make_shared<FixedLocationManager>();
    LocationVerification verification;
    int settingsOpened = 0;
    void SetUp() override {
        test::ensureServicesApplication();
        // Runs main-queue work left from earlier tests before this test's host is set.
        manualMainQueue()->runPending();
        screen = std::make_shared<ui::ViewController>();
        LocationManager::setShared(manager);
        // The host hands out the screen to present on and counts each request to open settings.
        verification.setHost({[this] { return screen.get(); }, [this] { ++settingsOpened; }});
    }
    void TearDown() override {
        LocationAuthorization::setAnswer(LocationAuthorizationStatus::notDetermined);
        manualMainQueue()->runPending();
        verification.setHost({});
        if (screen->presentedViewController()) screen->dismissAnimated(false);
        LocationManager::setShared(std::make_shared<FixedLocationManager>());
        Location::setCurrent(nullptr);
        // Advancing past the delay lets a still-scheduled check fire now, with no host, rather
        // than during a later test.
        manualMainQueue()->advance(LocationVerification::kDelay + 1);
    }
    void followLocationServices(bool follow) {
        auto place = std::make_shared<Location>(0.9, 0.0, nullptr);
        // false stands for a place entered by hand, true for one that follows location services.
        place->useLocationManager = follow;
        Location::setCurrent(place);
    }
};
} // namespace

TEST_F(Verification, FirstLaunchChecksAfter90sButNotOnTheNextDay) {
    followLocationServices(true);
    const Date first{800000000};
    verification.setup(first);
    // setup stores the launch date as the last check at once.
    EXPECT_EQ(UserDefaults::standard().dateValue(LocationVerification::kLastCheckKey), first);
    ASSERT_TRUE(verification.timer());
    // 89 s is too early; the alert comes at 90.
    manualMainQueue()->advance(89);
    EXPECT_FALSE(screen->presentedViewController());
    manualMainQueue()->advance(1);
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Verify Location"));
    EXPECT_EQ(
        alert->message(),
        std::optional<std::string>("I can't determine your current location.  Would you like to verify it?"));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title(), "Location Settings");
    EXPECT_EQ(alert->actions()[1].title(), "Cancel");
    // Choosing the first action calls the host's settings callback.
    alert->choose(0);
    EXPECT_EQ(settingsOpened, 1);

    // The next day: within 14 days of the last check nothing is scheduled, but the date moves on.
    LocationVerification nextRun;
    const Date second{first.secondsSinceReferenceDate + 86400};
    nextRun.setup(second);
    // One day is under 14, so no timer.
    EXPECT_FALSE(nextRun.timer());
    EXPECT_EQ(UserDefaults::standard().dateValue(LocationVerification::kLastCheckKey), second);
    // Fifteen days later it is scheduled again.
    nextRun.setup(Date{second.secondsSinceReferenceDate + 15 * 86400});
    EXPECT_TRUE(nextRun.timer());
}

TEST_F(Verification, AlertOnlyWhileLocationServicesHaveNoPosition) {
    followLocationServices(false); // a place entered by hand
    EXPECT_FALSE(verification.checkLocation());
    followLocationServices(true);
    manager->fix = GeoCoordinate{51.5, 0};
    // A fix from the manager means the position is known.
    EXPECT_FALSE(verification.checkLocation());
    EXPECT_FALSE(screen->presentedViewController());
    manager->fix.reset();
    // Following services without a fix: checkLocation presents the alert and returns true.
    EXPECT_TRUE(verification.checkLocation());
    EXPECT_TRUE(screen->presentedViewController());
}

TEST_F(Verification, AStoredValueThatIsNoDateCountsAsNeverChecked) {
    // A string where a date is expected.
    UserDefaults::standard().set(LocationVerification::kLastCheckKey, Value("yesterday"));
    verification.setup(Date{800000000});
    EXPECT_TRUE(verification.timer());
}

TEST_F(Verification, AllowedOnAPlatformWithoutPositioningOffersTheSettingsAtOnce) {
    followLocationServices(true);
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
    // The manager reports no positioning service.
    ASSERT_FALSE(manager->hasService());
    verification.setup(Date{800000000});
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert) << "no alert without the 90 s wait";
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>("Verify Location"));
    alert->choose(1); // Cancel
    EXPECT_FALSE(screen->presentedViewController());
    // Not a second time in the run, when the 90 s check comes.
    manualMainQueue()->advance(LocationVerification::kDelay + 1);
    EXPECT_FALSE(screen->presentedViewController());
}

// The offer made at once follows the check's 14 days: cancelled on the first start, it does not come back
// when the next start's positioning service fails, only once the last check lies 14 days back.
TEST_F(Verification, ACancelledOfferAtOnceWaitsForTheNextCheck) {
    followLocationServices(true);
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
    manualMainQueue()->runPending();
    const Date first{800000000};
    // Each start sets the host, watches the service, runs setup, posts the service-unavailable
    // notification and runs the queued work, then returns the alert if one is shown.
    const auto start = [&](LocationVerification& run, Date date) {
        run.setHost({[this] { return screen.get(); }, [this] { ++settingsOpened; }});
        run.watchService();
        run.setup(date);
        NotificationCenter::shared().post(LocationManager::serviceUnavailableNotification());
        manualMainQueue()->runPending();
        return dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    };
    const struct {
        double daysAfterLastStart;
        bool offered;
    } starts[] = {{0, true}, {1, false}, {13, false}, {15, true}};
    Date date = first;
    for (const auto& s : starts) {
        date = Date{date.secondsSinceReferenceDate + s.daysAfterLastStart * 86400};
        LocationVerification run; // a new start of the program
        auto* alert = start(run, date);
        EXPECT_EQ(alert != nullptr, s.offered) << s.daysAfterLastStart << " days after the last start";
        if (alert) alert->choose(1); // Cancel
        ASSERT_FALSE(screen->presentedViewController());
        // Clears this run's host before the next start.
        run.setHost({});
    }
}

TEST_F(Verification, NoAlertWhileTheUserHasNotAllowedOrAServiceIsThere) {
    followLocationServices(true);
    verification.watchService();
    // checkService is false while authorization is not determined.
    EXPECT_FALSE(verification.checkService()); // not asked yet
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::denied);
    manualMainQueue()->runPending();
    // Denied gives no alert.
    EXPECT_FALSE(screen->presentedViewController());
    manager->fix = GeoCoordinate{51.5, 0}; // a platform with positioning
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
    manualMainQueue()->runPending();
    // Allowed, but a positioning service has a fix: still no alert.
    EXPECT_FALSE(screen->presentedViewController());
}

// The answer "Allow" given while a text field has the keyboard (or another screen is presented): the
// alert waits until the field is left and the screen has closed, so no typed key lands in it.
TEST_F(Verification, TheAlertWaitsForTheTextFieldToBeLeftAndTheScreenAboveToClose) {
    followLocationServices(true);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(focusReaches([&] { return QApplication::focusWidget() == field; }));

    auto above = std::make_shared<ui::ViewController>();
    // Another screen is presented above the host screen while the field has focus.
    screen->present(above, false);
    verification.watchService();
    LocationAuthorization::setAnswer(LocationAuthorizationStatus::authorizedWhenInUse);
    manualMainQueue()->runPending();
    // The allowed answer with no positioning service leaves the alert waiting, not shown.
    EXPECT_TRUE(verification.alertWaiting());
    EXPECT_EQ(screen->presentedViewController(), above.get());
    screen->dismissAnimated(false);
    // Four wait intervals pass after the screen closes; the alert still waits because the field
    // keeps the focus.
    manualMainQueue()->advance(LocationVerification::kWaitInterval * 4);
    EXPECT_FALSE(screen->presentedViewController()) << "shown over a field being edited";
    EXPECT_EQ(QApplication::focusWidget(), field);

    other->setFocus();
    ASSERT_TRUE(focusReaches([&] { return QApplication::focusWidget() == other; }));
    // One interval after focus leaves the field, the alert is shown.
    manualMainQueue()->advance(LocationVerification::kWaitInterval);
    EXPECT_FALSE(verification.alertWaiting());
    EXPECT_TRUE(dynamic_cast<ui::AlertController*>(screen->presentedViewController()));
}
