#include <thread>

#include <gtest/gtest.h>

#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Styles.h"

using namespace orvella;

namespace {

struct StyleObserver {
    int count = 0;
    std::string lastName;
    ObserverToken token{NotificationCenter::shared().addMainObserver(
        Styles::styleChanged(), [this](const std::string&, const Value&) {
            ++count;
            lastName = currentStyle().name; // observers re-read the palette during the broadcast
        })};
};

} // namespace

TEST(Styles, RedModeBroadcastsOnEveryAssignment) {
    StyleObserver observer;
    EXPECT_EQ(currentStyle(), AppStyleRegular());
    Styles::setUseRedMode(true);
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(observer.lastName, "redMode");
    EXPECT_EQ(currentStyle().primaryBright, Color::fromHex("a00000ff"));
    Styles::setUseRedMode(true);
    EXPECT_EQ(observer.count, 2);
    Styles::setUseRedMode(false);
    EXPECT_EQ(observer.count, 3);
    EXPECT_EQ(currentStyle(), AppStyleRegular());
}

TEST(Styles, BroadcastFromTheSetupQueueArrivesOnMain) {
    manualMainQueue()->runPending(); // this thread is the main thread
    StyleObserver observer;
    std::thread::id seen;
    ObserverToken plain(NotificationCenter::shared().addObserver(
        Styles::styleChanged(),
        [&](const std::string&, const Value&) { seen = std::this_thread::get_id(); }));
    {
        SerialQueue setup("setup");
        setup.sync([] { Styles::setUseRedMode(true); });
    }
    EXPECT_TRUE(Styles::useRedMode());
    EXPECT_EQ(observer.count, 0);
    manualMainQueue()->runPending();
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(seen, std::this_thread::get_id());
    Styles::setUseRedMode(false);
    manualMainQueue()->runPending();
}

TEST(Styles, LargeFontsRebuildTheLabelStyles) {
    Styles::setup();
    EXPECT_EQ(meteorShowerColor(), Vec4f(0.6f, 0.6f, 0.0f, 1.0f));
    EXPECT_EQ(Styles::labelStyles(), LabelStyles::build(1.0));

    Styles::setFontMultiplier(2.0); // alone it changes nothing until the next rebuild
    EXPECT_EQ(Styles::deepSkyLabelStyle().font->pointSize, 14);
    Styles::updateStyles();
    EXPECT_EQ(Styles::deepSkyLabelStyle().font->pointSize, 28);

    Styles::setUseLargeFonts(true);
    EXPECT_EQ(Styles::fontMultiplier(), 1.5);
    EXPECT_EQ(Styles::labelStyles(), LabelStyles::build(1.5));
    EXPECT_EQ(Styles::compassSmallLabelStyle().font->pointSize, 15);

    TextAttributes custom;
    custom.kern = 9;
    Styles::setPlanetLabelStyle(custom);
    EXPECT_EQ(Styles::planetLabelStyle(), custom);
    EXPECT_EQ(Styles::starLabelStyle().font->pointSize, 24); // others untouched

    Styles::setUseLargeFonts(false);
    EXPECT_FALSE(Styles::getUseLargeFonts());
    EXPECT_EQ(Styles::labelStyles(), LabelStyles::build(1.0));
}
