#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "shell/InfoBar.h"
#include "shell/MainScreenViewController.h"
#include "shell/ScreenResolution.h"
#include "shell/SkyClock.h"
#include "ui/Button.h"
#include "ui/kit/Label.h"

using namespace orvella;

TEST(ScreenResolution, ADenseServerGivesQtItsScaleAsLogicalDpi) {
    const std::pair<double, std::optional<int>> cases[] = {
        {96, std::nullopt}, {100, std::nullopt}, {119, std::nullopt}, {120, 120},
        {144, 144},         {157.5, 168},        {192, 192},          {191.2, 192},
        {288, 288},         {0, std::nullopt},   {-5, std::nullopt},  {1e6, std::nullopt},
    };
    for (const auto& [server, logical] : cases)
        EXPECT_EQ(logicalDpiForServerResolution(server), logical) << server;
}

namespace {

// The bounding box of what is drawn in a grab: pixels that differ from its top-left corner.
QRect ink(const QImage& grab) {
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    const QRgb background = image.pixel(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    return box;
}

struct Sizes {
    QSize button;    // a round button, device pixels
    QRect buttonInk; // its drawn circle and picture
    int textHeight;  // the info bar's text, device pixels
    double ratio;    // the screen's device pixel ratio
};

// A fresh main screen over a plain sky view and clock.
std::shared_ptr<MainScreenViewController> mainScreenOverPlainSky() {
    MainScreenViewController::Sky sky;
    sky.controller = std::make_shared<ui::ViewController>();
    sky.clock = std::make_shared<PlainSkyClock>();
    MainScreenViewController::resetShared();
    MainScreenViewController::sharedSky() = sky;
    return MainScreenViewController::shared();
}

// The main screen shown on `screen`, measured in device pixels.
Sizes measureMainScreenOn(QScreen* screen) {
    auto main = mainScreenOverPlainSky();
    QWidget* view = main->view();
    view->resize(800, 600);
    view->winId();
    view->windowHandle()->setScreen(screen);
    main->beginAppearanceTransition(true, false);
    view->show();
    main->endAppearanceTransition();
    test::advanceMainQueue(0.5);
    QApplication::processEvents();

    Sizes sizes{};
    MainScreenButton* button = main->settingsButton;
    const QImage buttonGrab = button->grab().toImage();
    sizes.button = buttonGrab.size();
    sizes.buttonInk = ink(buttonGrab);
    InfoBar* bar = nullptr;
    for (QWidget* child : view->findChildren<QWidget*>())
        if (!bar) bar = dynamic_cast<InfoBar*>(child);
    auto* label = bar->label;
    label->setText("Jupiter 12:34");
    sizes.textHeight = ink(label->grab().toImage()).height();
    sizes.ratio = view->devicePixelRatioF();
    view->hide();
    MainScreenViewController::resetShared();
    return sizes;
}

} // namespace

// The test application's two off-screen screens (Qt's own platform configuration): 96 and 192 logical dots
// per inch.
TEST(ScreenScale, At192DpiEveryTextAndControlIsTwiceIts96DpiSize) {
    test::ensureApplication();
    const auto screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);

    auto named = [&](const char* name) {
        for (QScreen* s : screens)
            if (s->name() == name) return s;
        return static_cast<QScreen*>(nullptr);
    };
    ASSERT_TRUE(named("normal") && named("dense"));
    const Sizes normal = measureMainScreenOn(named("normal"));
    const Sizes dense = measureMainScreenOn(named("dense"));
    EXPECT_DOUBLE_EQ(normal.ratio, 1.0);
    EXPECT_DOUBLE_EQ(dense.ratio, 2.0);
    EXPECT_EQ(dense.button, normal.button * 2);
    EXPECT_GE(normal.buttonInk.width(), 40);
    EXPECT_NEAR(dense.buttonInk.width(), 2 * normal.buttonInk.width(), 2);
    EXPECT_NEAR(dense.buttonInk.height(), 2 * normal.buttonInk.height(), 2);
    EXPECT_GE(normal.textHeight, 8);
    EXPECT_NEAR(dense.textHeight, 2 * normal.textHeight, 2);
}

// The round buttons over the sky: each icon fills at least 18 pixels of its 44-pixel button and stands
// out from the button's dark face.
TEST(ScreenScale, RoundButtonIconsAreAtLeastEighteenPixels) {
    test::ensureApplication();
    auto main = mainScreenOverPlainSky();
    main->view()->resize(800, 600);
    main->view()->show();
    test::advanceMainQueue(0.5);
    int buttons = 0;
    for (MainScreenButton* button :
         {main->skyButton.data(), main->catalogButton.data(), main->bookmarksButton.data(),
          main->settingsButton.data(), main->timeButton.data(), main->compassButton.data()}) {
        ASSERT_TRUE(button);
        button->setIsOn(true);
        const QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Inside the ring: what differs clearly from the face's colour.
        const QRgb face = image.pixel(image.width() / 2, 7);
        QRect icon;
        for (int y = 7; y < image.height() - 7; ++y)
            for (int x = 7; x < image.width() - 7; ++x) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qGray(p) - qGray(face)) > 60) icon |= QRect(x, y, 1, 1);
            }
        EXPECT_GE(std::max(icon.width(), icon.height()), 18) << button->toolTip().toStdString();
        ++buttons;
    }
    EXPECT_EQ(buttons, 6);
    main->view()->hide();
    MainScreenViewController::resetShared();
}
