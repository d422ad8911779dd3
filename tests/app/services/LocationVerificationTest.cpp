#include <gtest/gtest.h>

#include "ServicesTestSupport.h"
#include "TestSupport.h"
#include "app/services/LocationVerification.h"
#include "astro/Location.h"
#include "platform/DispatchQueue.h"
#include "platform/LocationManager.h"
#include "platform/UserDefaults.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/ViewController.h"

using namespace orvella;

namespace {
struct Verification : ::testing::Test {
    test::TempHome home;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<FixedLocationManager> manager = std::make_shared<FixedLocationManager>();
    LocationVerification verification;
    int settingsOpened = 0;
    void SetUp() override {
        test::ensureServicesApplication();
        manualMainQueue()->runPending();
        screen = std::make_shared<ui::ViewController>();
        LocationManager::setShared(manager);
        verification.setHost({[this] { return screen.get(); }, [this] { ++settingsOpened; }});
    }
    void TearDown() override {
        verification.setHost({});
        if (screen->presentedViewController()) screen->dismissAnimated(false);
        LocationManager::setShared(std::make_shared<FixedLocationManager>());
        Location::setCurrent(nullptr);
        manualMainQueue()->advance(LocationVerification::kDelay + 1);
    }
    void followLocationServices(bool follow) {
        auto place = std::make_shared<Location>(0.9, 0.0, nullptr);
        place->useLocationManager = follow;
        Location::setCurrent(place);
    }
};
} // namespace

TEST_F(Verification, FirstLaunchChecksAfter90sButNotOnTheNextDay) {
    followLocationServices(true);
    const Date first{800000000};
    verification.setup(first);
    EXPECT_EQ(UserDefaults::standard().dateValue(LocationVerification::kLastCheckKey), first);
    ASSERT_TRUE(verification.timer());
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
    alert->choose(0);
    EXPECT_EQ(settingsOpened, 1);

    // The next day: within 14 days of the last check nothing is scheduled, but the date moves on.
    LocationVerification nextRun;
    const Date second{first.secondsSinceReferenceDate + 86400};
    nextRun.setup(second);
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
    EXPECT_FALSE(verification.checkLocation());
    EXPECT_FALSE(screen->presentedViewController());
    manager->fix.reset();
    EXPECT_TRUE(verification.checkLocation());
    EXPECT_TRUE(screen->presentedViewController());
}

TEST_F(Verification, AStoredValueThatIsNoDateCountsAsNeverChecked) {
    UserDefaults::standard().set(LocationVerification::kLastCheckKey, Value("yesterday"));
    verification.setup(Date{800000000});
    EXPECT_TRUE(verification.timer());
}
