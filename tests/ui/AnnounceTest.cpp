// The announcement banner: placement, fade in and out on the main queue's clock, timer restarts.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/Styles.h"
#include "ui/AnnounceView.h"
#include "ui/QtConversion.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Label.h"

using namespace orvella;

namespace {

class AnnounceTest : public test::WidgetTest {
protected:
    void SetUp() override {
        Styles::setUseRedMode(false);
        screen.resize(320, 480);
        setBackgroundColor(&screen, Color::fromHex("141418ff"));
        screen.show();
    }
    void TearDown() override {
        // Let any fade finish so the next test starts from a hidden banner.
        test::advanceMainQueue(10);
        Styles::setUseRedMode(false);
    }
    ui::View screen;
};

} // namespace

TEST(AnnounceTime, GrowsWithTheMessageFromThreeSeconds) {
    EXPECT_EQ(Announce::displayTime(std::string(29, 'a')), 3.0);
    EXPECT_EQ(Announce::displayTime(std::string(45, 'a')), 4.5);
    EXPECT_EQ(Announce::displayTime(""), 3.0);
    // Characters, not bytes: 40 Greek letters are 80 bytes of UTF-8.
    std::string greek;
    for (int i = 0; i < 40; ++i)
        greek += "α";
    EXPECT_EQ(Announce::displayTime(greek), 4.0);
}

TEST_F(AnnounceTest, BannerIsCentredAndTwentyPointsNarrower) {
    Announce::showMessage("Motion tracking is off", &screen);
    AnnounceView* banner = announceView();
    EXPECT_EQ(banner->parentWidget(), &screen);
    EXPECT_EQ(banner->width(), 300);
    EXPECT_EQ(banner->geometry().center(), screen.rect().center());
    EXPECT_EQ(banner->messageLabel()->text(), "Motion tracking is off");
    // It follows the view's size.
    screen.resize(400, 480);
    EXPECT_EQ(banner->width(), 380);
}

TEST_F(AnnounceTest, FadesInStaysAndFadesOutOnTime) {
    Announce::showMessage(std::string(45, 'x'), &screen); // 4.5 s
    AnnounceView* banner = announceView();
    EXPECT_TRUE(banner->isVisible());
    test::advanceMainQueue(0.3);
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.9);
    test::advanceMainQueue(4.1); // 4.4 s
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.9);
    EXPECT_TRUE(announceHideTimer());
    test::advanceMainQueue(0.2); // 4.6 s: fading out
    EXPECT_LT(banner->alpha(), 0.9);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(announceHideTimer());
    test::advanceMainQueue(0.5); // 5.1 s: gone
    EXPECT_EQ(banner->alpha(), 0);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->parentWidget(), &screen); // never removed
}

TEST_F(AnnounceTest, SecondMessageRestartsTheTimer) {
    Announce::showMessage("first", &screen);
    test::advanceMainQueue(1.0);
    Announce::showMessage("second", &screen);
    AnnounceView* banner = announceView();
    EXPECT_EQ(banner->messageLabel()->text(), "second");
    test::advanceMainQueue(2.5); // 3.5 s after the first, 2.5 s after the second
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.9);
    test::advanceMainQueue(0.6); // 3.1 s after the second
    EXPECT_LT(banner->alpha(), 0.9);
}

TEST_F(AnnounceTest, MessageDuringFadeOutBringsTheBannerBack) {
    Announce::showMessage("one", &screen);
    test::advanceMainQueue(3.2); // fading out
    AnnounceView* banner = announceView();
    ASSERT_LT(banner->alpha(), 0.9);
    Announce::showMessage("two", &screen);
    test::advanceMainQueue(0.6); // past the end of the interrupted fade-out
    EXPECT_TRUE(banner->isVisible());
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.9);
}

TEST_F(AnnounceTest, RedLookRecoloursTheShownBanner) {
    Announce::showMessage("Night vision on", &screen);
    test::advanceMainQueue(0.3);
    AnnounceView* banner = announceView();
    EXPECT_EQ(banner->backgroundColor(), toQColor(Color::fromHex("46465fff")));
    EXPECT_EQ(borderColor(banner), Color::white());
    EXPECT_EQ(borderWidth(banner), 1);
    EXPECT_EQ(cornerRadius(banner), 16);
    test::saveGrabsInBothPalettes(&screen, "AnnounceView");
    Styles::setUseRedMode(true);
    EXPECT_EQ(banner->backgroundColor(), toQColor(Color::fromHex("460000ff")));
    EXPECT_EQ(borderColor(banner), Color::fromHex("ff0000ff"));
    EXPECT_EQ(banner->messageLabel()->textColor(), toQColor(Color::fromHex("ff0000ff")));
}

TEST_F(AnnounceTest, BannerMovesToTheNewView) {
    ui::View other;
    other.resize(200, 200);
    Announce::showMessage("here", &screen);
    Announce::showMessage("there", &other);
    EXPECT_EQ(announceView()->parentWidget(), &other);
    EXPECT_EQ(announceView()->width(), 180);
    // The view holding the banner may go away; the next message makes a new banner.
}
