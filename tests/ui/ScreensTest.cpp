// The web page and date picker screens, and the view and controller helpers.

#include <gtest/gtest.h>

#include <stdexcept>

#include <QLabel>
#include <QTest>

#include "UiTestSupport.h"
#include "platform/Styles.h"
#include "ui/BrowserViewController.h"
#include "ui/DatePickerViewController.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Switch.h"
#include "ui/kit/WebView.h"
#include "ui/kit/Window.h"

using namespace orvella;

namespace {

class ScreenTest : public test::WidgetTest {
protected:
    void SetUp() override {
        window.resize(360, 520);
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        ui::WebView::setOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
    }
    void TearDown() override {
        ui::WebView::setOpener([](const QUrl&) { return false; });
        test::drainMainQueue();
    }
    std::vector<std::string> opened;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    ui::Window window;
};

// Records dismiss messages that reach it, as the main screen closes its menu.
struct MainScreen : ui::ViewController {
    int menuClosed = 0;
    void dismiss() override { ++menuClosed; }
};

} // namespace

TEST_F(ScreenTest, BrowserHandsHttpPagesToTheDesktop) {
    auto page = BrowserViewController::withURLString("https://en.wikipedia.org/wiki/Vega");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://en.wikipedia.org/wiki/Vega"}));
    auto* web = dynamic_cast<ui::WebView*>(page->view());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->request()->timeoutInterval, 60);

    // Setting nothing changes nothing; each address set loads again.
    page->setUrl(std::nullopt);
    EXPECT_EQ(opened.size(), 1u);
    page->setUrl(QUrl("http://example.org/feedback"));
    EXPECT_EQ(opened.back(), "http://example.org/feedback");
    page->load();
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(ScreenTest, BrowserOpensOnlyHttpAndHttps) {
    for (const char* text : {"file:///etc/passwd", "javascript:alert(1)", "mailto:someone@example.org",
                             "ftp://example.org/x", "http://"}) {
        auto page = BrowserViewController::withURLString(text);
        EXPECT_TRUE(page->url().has_value()) << text;
    }
    EXPECT_TRUE(opened.empty());
    // Text that does not parse leaves the address absent.
    auto page = BrowserViewController::withURLString("not a url");
    EXPECT_FALSE(page->url());
    EXPECT_TRUE(opened.empty());
}

TEST_F(ScreenTest, DatePickerHandsBackTheDateOnceAfterClosing) {
    Date start{757382400}; // 2025-01-01 00:00 UTC
    std::vector<double> picked;
    bool closedFirst = false;
    auto picker = std::make_shared<DatePickerViewController>(start, [&](DatePickerViewController& screen) {
        picked.push_back(screen.date->secondsSinceReferenceDate);
        closedFirst = root->presentedViewController() == nullptr;
    });
    root->present(picker, true);
    EXPECT_EQ(picker->datePicker()->date(), start);

    // Done without touching the picker: the creation date, after the screen has begun to go.
    picker->doneButton()->click();
    EXPECT_TRUE(picked.empty()); // queued
    test::drainMainQueue();
    EXPECT_EQ(picked, (std::vector<double>{start.secondsSinceReferenceDate}));
    EXPECT_TRUE(closedFirst);

    // A change of the picker follows into `date`.
    auto again = std::make_shared<DatePickerViewController>(start, [&](DatePickerViewController& screen) {
        picked.push_back(screen.date->secondsSinceReferenceDate);
    });
    root->present(again, false);
    again->datePicker()->setTimeZone("UTC");
    again->datePicker()->setLocale(QLocale("en_GB"));
    QTest::keyClick(again->datePicker()->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(again->datePicker()->editor(), "2025-01-02 00:00");
    // Enter takes the typed date, then goes on to the screen's Done.
    QTest::keyClick(again->datePicker()->editor(), Qt::Key_Return);
    test::drainMainQueue();
    EXPECT_EQ(picked.back(), start.secondsSinceReferenceDate + 86400);
    EXPECT_EQ(picked.size(), 2u);
}

// Enter (or Done) on a date the field refuses keeps the screen open with the field's note, and hands
// nothing back; Enter or Done on a date it takes closes the screen with that date.
TEST_F(ScreenTest, EnterOnARefusedDateKeepsTheDateScreenWithItsNote) {
    const Date start{757382400}; // 2025-01-01 00:00 UTC
    std::vector<double> picked;
    auto screen = std::make_shared<DatePickerViewController>(start, [&](DatePickerViewController& chosen) {
        picked.push_back(chosen.date->secondsSinceReferenceDate);
    });
    root->present(screen, false);
    ui::DatePicker* picker = screen->datePicker();
    picker->setTimeZone("UTC");
    picker->setLocale(QLocale("en_US"));
    auto enter = [&](const char* typed) {
        QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(picker->editor(), Qt::Key_Backspace);
        QTest::keyClicks(picker->editor(), typed);
        QTest::keyClick(picker->editor(), Qt::Key_Return);
        test::drainMainQueue();
    };
    for (const char* refused : {"1582-10-10 12:00", "3000-01-02 00:00", "-3000-12-31 00:00", "abc", "soon",
                                "", "12/16/2026 25:00", "3001 BC"}) {
        SCOPED_TRACE(refused);
        enter(refused);
        EXPECT_EQ(root->presentedViewController(), screen.get());
        ASSERT_NE(picker->editor()->refusalMessage(), nullptr);
        EXPECT_TRUE(picker->editor()->refusalMessage()->isVisible());
        EXPECT_EQ(screen->date, start);
        EXPECT_TRUE(picked.empty());
    }
    // Done clicked on a refused date likewise.
    for (const char* refused : {"1700-02-29 00:00", "abc"}) {
        SCOPED_TRACE(refused);
        QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker->editor(), refused);
        screen->doneButton()->click();
        test::drainMainQueue();
        EXPECT_EQ(root->presentedViewController(), screen.get());
        EXPECT_NE(picker->editor()->refusalMessage(), nullptr);
        EXPECT_TRUE(picked.empty());
    }

    enter("2025-01-02 00:00");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(picked, (std::vector<double>{start.secondsSinceReferenceDate + 86400}));

    // A date typed and taken by Done alone.
    auto again = std::make_shared<DatePickerViewController>(start, [&](DatePickerViewController& chosen) {
        picked.push_back(chosen.date->secondsSinceReferenceDate);
    });
    root->present(again, false);
    again->datePicker()->setTimeZone("UTC");
    again->datePicker()->setLocale(QLocale("en_US"));
    QTest::keyClick(again->datePicker()->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(again->datePicker()->editor(), "2025-01-03 00:00");
    again->doneButton()->click();
    test::drainMainQueue();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(picked.back(), start.secondsSinceReferenceDate + 2 * 86400);
}

TEST_F(ScreenTest, CloseButtonGoesFirstAndClosesAScreenOnItsOwn) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->navigationItem().setRightBarButtonItems(
        {std::make_shared<ui::BarButtonItem>("Edit", ui::BarButtonItem::Style::plain, nullptr)});
    addCloseButton(screen);
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 2u);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems()[0]->style(), ui::BarButtonItem::Style::done);
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItems()[0]->image().isNull());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems()[1]->title(), "Edit");

    // Presented by itself it has no parent: plain dismiss does nothing, the close button closes it.
    root->present(screen, false);
    screen->dismiss();
    EXPECT_EQ(root->presentedViewController(), screen.get());
    screen->navigationItem().rightBarButtonItems()[0]->trigger();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Inside a presented navigation the close button closes the navigation.
    auto inner = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(inner);
    addCloseButton(inner);
    root->present(nav, false);
    ASSERT_EQ(nav->rightButtons().size(), 1u);
    nav->rightButtons()[0]->click();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ScreenTest, DismissClimbsToTheMainScreen) {
    auto main = std::make_shared<MainScreen>();
    window.setRootViewController(main);
    auto list = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(list);
    main->addChild(nav);
    auto details = std::make_shared<ui::ViewController>();
    nav->pushViewController(details, false);
    addCloseButton(details);
    details->navigationItem().rightBarButtonItems()[0]->trigger();
    EXPECT_EQ(main->menuClosed, 1);
    details->dismiss();
    EXPECT_EQ(main->menuClosed, 2);
}

TEST_F(ScreenTest, OneButtonAlerts) {
    int done = 0;
    presentAlertWithMessage(*root, "Saved", [&] { ++done; });
    auto* alert = dynamic_cast<ui::AlertController*>(root->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->alertTitle());
    EXPECT_EQ(alert->message(), "Saved");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title(), "OK");
    EXPECT_EQ(alert->actions()[0].style(), ui::AlertAction::Style::defaultStyle);
    test::saveGrabsInBothPalettes(&window, "Alert");
    alert->choose(0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(done, 0); // queued on the main queue
    test::drainMainQueue();
    EXPECT_EQ(done, 1);

    // Without a completion "OK" only closes.
    presentAlertWithMessage(*root, "Note");
    dynamic_cast<ui::AlertController*>(root->presentedViewController())->choose(0);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // No error: nothing at all.
    presentAlertFor(*root, nullptr, [&] { ++done; });
    EXPECT_EQ(root->presentedViewController(), nullptr);
    std::runtime_error error("The file is damaged");
    presentAlertFor(*root, &error, [&] { ++done; });
    alert = dynamic_cast<ui::AlertController*>(root->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "Error");
    EXPECT_EQ(alert->message(), "The file is damaged");
    alert->actionButtons()[0]->click();
    EXPECT_EQ(done, 2); // called directly
}

TEST(ViewHelpers, HeirarchyDumpsTheTree) {
    test::ensureApplication();
    ui::View view;
    new ui::Label(&view);
    EXPECT_EQ(heirarchy(&view), "orvella::ui::View\n  orvella::ui::Label\n");
    ui::View bare;
    EXPECT_EQ(heirarchyWithIndentation(&bare, 3), "   orvella::ui::View\n");
}

TEST(ViewHelpers, LayerProperties) {
    test::ensureApplication();
    ui::View view;
    EXPECT_EQ(borderColor(&view), std::nullopt);
    setBorderColor(&view, Color::fromHex("a0a0d7ff"));
    EXPECT_EQ(borderColor(&view), Color::fromHex("a0a0d7ff"));
    setBorderColor(&view, std::nullopt);
    EXPECT_EQ(borderColor(&view), std::nullopt);
    setShadowOffset(&view, {2, 3});
    EXPECT_EQ(shadowOffset(&view), QSizeF(2, 3));
}

TEST(ViewHelpers, BackgroundSitsBehindEverything) {
    test::ensureApplication();
    ui::View view;
    view.resize(200, 100);
    new ui::Label(&view);
    addBackground(&view);
    auto* bg = dynamic_cast<ui::ImageView*>(view.children().first());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->geometry(), view.rect());
    EXPECT_DOUBLE_EQ(bg->alpha(), 0.18);
    EXPECT_EQ(bg->contentMode(), ui::ContentMode::scaleAspectFill);
    EXPECT_FALSE(bg->image().isNull());
    view.show();
    view.resize(300, 150);
    EXPECT_EQ(bg->geometry(), view.rect());
}

TEST(ViewHelpers, ScaledToStretches) {
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.setPixelColor(0, 0, Qt::blue);
    QImage out = scaledTo(image, QSizeF(10, 10));
    EXPECT_EQ(out.size(), QSize(10, 10));
    EXPECT_EQ(out.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(wikipediaImage().isNull());
}

TEST(ViewHelpers, AttachedClosureLivesWithTheControlOnePerEvent) {
    test::ensureApplication();
    ui::Switch sw;
    std::vector<std::string> calls;
    attachClosure(&sw, ui::ControlEvent::valueChanged, [&] { calls.push_back("first"); });
    EXPECT_NE(associatedObject(&sw, "4096"), nullptr);
    sw.click();
    attachClosure(&sw, ui::ControlEvent::valueChanged, [&] { calls.push_back("second"); });
    sw.click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ScreenTest, GrabsOfTheScreensInBothPalettes) {
    auto picker = std::make_shared<DatePickerViewController>(Date{757382400}, nullptr);
    root->present(picker, false);
    test::saveGrabsInBothPalettes(&window, "DatePickerViewController");
    picker->dismissAnimated(false);
    auto page = BrowserViewController::withURLString("https://example.org/");
    root->present(page, false);
    test::saveGrabsInBothPalettes(&window, "BrowserViewController");
    page->dismissAnimated(false);
}
