// What the toolkit gives every screen on a desktop: a presented screen on top of the window, opaque and
// taking the input; the keys (Esc, Enter, Up/Down, Tab, Quit, Find); the wheel on scrolling pages; tool
// tips and the keyboard focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <set>

#include "UiTestSupport.h"
#include "ui/ScrollPage.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Label.h"
#include "ui/kit/Layer.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Slider.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"
#include "ui/kit/Window.h"

using namespace orvella;
using namespace orvella::ui;

namespace {

const QColor kBeneath(0, 255, 0); // nothing else in these windows is pure green

// Counts the presses that reach it.
class PressCounter : public View {
public:
    using View::View;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

// A screen whose view is a press counter in a colour.
class CountingScreen : public ViewController {
public:
    explicit CountingScreen(std::optional<QColor> colour = std::nullopt) : colour_(colour) {}
    PressCounter* counter = nullptr;

protected:
    void loadView() override {
        counter = new PressCounter();
        if (colour_) counter->setBackgroundColor(*colour_);
        setView(counter);
    }

private:
    std::optional<QColor> colour_;
};

// A screen that is a list of ten rows, coloured pure green beneath its rows.
class ListScreen : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    explicit ListScreen(int rows = 10) : rows_(rows) {}
    TableView* table = nullptr;
    std::vector<IndexPath> opened;
    int numberOfRows(TableView&, int) override { return rows_; }
    TableCell* cellForRow(TableView&, IndexPath ip) override {
        auto* cell = new TableCell(CellStyle::defaultStyle, std::nullopt);
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        return cell;
    }
    void didSelectRow(TableView&, IndexPath ip) override { opened.push_back(ip); }

protected:
    void loadView() override {
        table = new TableView();
        table->setBackgroundColor(kBeneath);
        table->setDataSource(this);
        table->setDelegate(this);
        setView(table);
    }
    void viewDidLoad() override { table->reloadData(); }

private:
    int rows_;
};

int pixelsOfColour(const QImage& image, const QColor& colour, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

class DesktopConventionsTest : public test::WidgetTest {
protected:
    void SetUp() override { window.resize(400, 600); }
    void showWindow(std::shared_ptr<ViewController> root) {
        window.setRootViewController(std::move(root));
        window.makeKeyAndVisible();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // A key as the window system hands it over: to the focused widget, then up its parents.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    Window window;
};

} // namespace

TEST_F(DesktopConventionsTest, PresentedScreenIsOnTopOpaqueAndTakesTheClick) {
    auto root = std::make_shared<CountingScreen>(kBeneath);
    showWindow(root);
    const QPoint centre = window.rect().center();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(root->counter->presses, 1);

    auto modal = std::make_shared<CountingScreen>();
    root->present(modal, true);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(modal->counter->presses, 1);
    EXPECT_EQ(root->counter->presses, 1); // nothing beneath is reachable
    EXPECT_EQ(ViewController::topPresentedViewController(&window), modal.get());

    // A screen without a background of its own is filled with the window's: no pixel of the screen
    // beneath shows through.
    const QImage grab = test::grabWidget(&window);
    EXPECT_EQ(pixelsOfColour(grab, kBeneath, grab.rect()), 0);
    EXPECT_EQ(grab.pixelColor(centre), window.palette().color(QPalette::Window));

    modal->dismissAnimated(false);
    EXPECT_EQ(ViewController::topPresentedViewController(&window), nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(root->counter->presses, 2);
}

TEST_F(DesktopConventionsTest, AlertDimsTheScreenBeneathButTakesEveryClick) {
    auto root = std::make_shared<CountingScreen>(kBeneath);
    showWindow(root);
    auto alert = std::make_shared<AlertController>("Title", "Message");
    alert->addAction(AlertAction("OK", AlertAction::Style::defaultStyle));
    root->present(alert, true);
    // A corner, away from the alert's box.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(root->counter->presses, 0);
    EXPECT_EQ(root->presentedViewController(), alert.get());
}

TEST_F(DesktopConventionsTest, OpaqueScreensOverATableGrabNoPixelOfIt) {
    // Presented over a list.
    auto list = std::make_shared<ListScreen>();
    showWindow(list);
    ASSERT_GT(pixelsOfColour(test::grabWidget(&window), kBeneath, window.rect()), 0);
    auto modal = std::make_shared<ViewController>();
    list->present(modal, false);
    EXPECT_EQ(pixelsOfColour(test::grabWidget(&window), kBeneath, window.rect()), 0);
    modal->dismissAnimated(false);

    // Pushed over a list in a navigation stack, and the stack presented over the list.
    auto inner = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(inner);
    list->present(nav, false);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    QImage grab = test::grabWidget(&window);
    EXPECT_EQ(pixelsOfColour(grab, kBeneath, grab.rect()), 0);
    // Resized, the page is painted anew over the window's background.
    window.resize(500, 700);
    QCoreApplication::processEvents();
    grab = test::grabWidget(&window);
    EXPECT_EQ(pixelsOfColour(grab, kBeneath, grab.rect()), 0);
    EXPECT_EQ(grab.pixelColor(QPoint(250, 400)), window.palette().color(QPalette::Window));
}

TEST_F(DesktopConventionsTest, EscStepsBackThenClosesThePresentation) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    auto first = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(first);
    root->present(nav, true);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    press(Qt::Key_Escape);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nav.get());
    press(Qt::Key_Escape);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(first->isAppeared());
    press(Qt::Key_Escape); // nothing left to close
    EXPECT_TRUE(root->isAppeared());
}

TEST_F(DesktopConventionsTest, EscChoosesTheAlertsCancelAndEnterItsDefault) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    std::vector<std::string> chosen;
    auto record = [&](const AlertAction& a) { chosen.push_back(a.title()); };
    auto makeAlert = [&] {
        auto alert = std::make_shared<AlertController>("Delete?", std::nullopt);
        alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel, record));
        alert->addAction(AlertAction("Keep a copy", AlertAction::Style::defaultStyle, record));
        alert->addAction(AlertAction("Delete", AlertAction::Style::destructive, record));
        return alert;
    };
    root->present(makeAlert(), true);
    press(Qt::Key_Escape);
    root->present(makeAlert(), true);
    press(Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Cancel", "Keep a copy"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Without a default action Enter never chooses the destructive one.
    chosen.clear();
    auto alert = std::make_shared<AlertController>("Delete?", std::nullopt);
    alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel, record));
    alert->addAction(AlertAction("Delete", AlertAction::Style::destructive, record));
    root->present(alert, true);
    press(Qt::Key_Enter);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Cancel"}));

    // A plain action titled "Cancel" is what Esc chooses where none has the cancel style.
    chosen.clear();
    auto plain = std::make_shared<AlertController>("Verify?", std::nullopt);
    plain->addAction(AlertAction("Settings", AlertAction::Style::defaultStyle, record));
    plain->addAction(AlertAction("Cancel", AlertAction::Style::defaultStyle, record));
    root->present(plain, true);
    press(Qt::Key_Escape);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Cancel"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DesktopConventionsTest, EnterInAnAlertPressesItsButtonOnceNotTheButtonThatOpenedIt) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    int opened = 0, saved = 0;
    auto* plus = new Button(root->view());
    plus->setTitle("+");
    plus->setGeometry(10, 10, 40, 40);
    plus->show();
    plus->addAction(ControlEvent::touchUpInside, [&] {
        ++opened;
        auto alert = std::make_shared<AlertController>("Name", std::nullopt);
        alert->addTextField([](TextField& field) { field.setText("Bookmark"); });
        alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel));
        alert->addAction(AlertAction("Save", AlertAction::Style::defaultStyle, [&](auto&) { ++saved; }));
        root->present(alert, true);
    });
    // The button has the focus (reached with Tab), and Space presses it.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), plus);
    press(Qt::Key_Space);
    ASSERT_EQ(opened, 1);
    auto* alert = dynamic_cast<AlertController*>(root->presentedViewController());
    ASSERT_NE(alert, nullptr);
    // The alert's field has the focus when it opens.
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), alert->textFields()[0]);
    // Tab stays inside the alert.
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(alert->view()->isAncestorOf(QApplication::focusWidget()));
    }
    alert->textFields()[0]->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The focus is back on the button that opened the alert.
    EXPECT_EQ(QApplication::focusWidget(), plus);
}

TEST_F(DesktopConventionsTest, UpDownAndEnterMoveThroughAListAndOpenTheRow) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    showWindow(nav);
    press(Qt::Key_Down);
    EXPECT_EQ(list->table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    // The highlighted row can be seen: a plain cell shows a veil of its tint.
    {
        const QImage shown = test::grabWidget(&window);
        auto colourAt = [&](IndexPath ip) {
            TableCell* cell = list->table->cellForRow(ip);
            return shown.pixelColor(cell->mapTo(&window, QPoint(cell->width() - 8, cell->height() / 2)));
        };
        EXPECT_NE(colourAt({0, 0}), colourAt({0, 1}));
    }
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(list->table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(list->opened.empty());
    press(Qt::Key_Return);
    EXPECT_EQ(list->opened, (std::vector<IndexPath>{{0, 1}}));

    // With the focus in the list, the arrows move the highlight instead of scrolling, down to the last
    // row, which is scrolled into view.
    list->table->findChild<QScrollArea*>()->setFocus();
    for (int i = 0; i < 12; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(list->table->indexPathForSelectedRow(), (IndexPath{0, 9}));
    window.resize(400, 200);
    QCoreApplication::processEvents();
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    TableCell* last = list->table->cellForRow({0, 9});
    ASSERT_NE(last, nullptr);
    const QRect shown = QRect(last->mapTo(list->table, QPoint(0, 0)), last->size());
    EXPECT_TRUE(list->table->rect().contains(shown)) << shown.y() << " " << list->table->height();
    press(Qt::Key_Enter);
    EXPECT_EQ(list->opened.back(), (IndexPath{0, 9}));
}

TEST_F(DesktopConventionsTest, EnterPressesThePagesDefaultButton) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    int next = 0;
    auto page = std::make_shared<ViewController>();
    auto* button = new Button(page->view());
    QImage arrow(24, 24, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::white);
    button->setImage(arrow);
    button->setAccessibilityLabel("Continue");
    button->setIsDefault(true);
    button->addAction(ControlEvent::touchUpInside, [&] { ++next; });
    auto nav = std::make_shared<NavigationController>(page);
    nav->setNavigationBarHidden(true);
    root->present(nav, true);
    press(Qt::Key_Return);
    EXPECT_EQ(next, 1);
    // An image-only button says what it does.
    EXPECT_EQ(button->toolTip(), "Continue");
}

TEST_F(DesktopConventionsTest, WindowShortcutsQuitFindAndFullScreen) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    int finds = 0;
    window.onFind = [&] { ++finds; };
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
    // Not while a screen is presented over the window.
    auto modal = std::make_shared<ViewController>();
    root->present(modal, false);
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(finds, 1);
    modal->dismissAnimated(false);

    press(Qt::Key_F11);
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    press(Qt::Key_F11);
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);

    bool closed = false;
    struct CloseWatch : QObject {
        bool* closed;
        explicit CloseWatch(bool* c) : closed(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Close) *closed = true;
            return false;
        }
    } watch(&closed);
    window.installEventFilter(&watch);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.isVisible());
    window.removeEventFilter(&watch);
}

namespace {
// One wheel notch down over the widget, as the window system delivers it: to the widget under the
// pointer, then up its parents until one takes it.
void wheelNotchDown(QWidget* under) {
    const QPointF at(5, 5);
    QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
}
} // namespace

TEST_F(DesktopConventionsTest, WheelScrollsAScrollingPageByLinesWhereverThePointerIs) {
    // The page's content is filled after it was handed to the page, as screens do when they appear.
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    QScrollArea* page = makeScrollPage(content);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 60; ++i) {
        labels.push_back(new QLabel(QString("Line %1").arg(i)));
        column->addWidget(labels.back());
    }
    auto root = std::make_shared<ViewController>();
    auto* layout = new QVBoxLayout(root->view());
    layout->addWidget(page);
    showWindow(root);
    ASSERT_GT(page->verticalScrollBar()->maximum(), 200);
    wheelNotchDown(labels[3]);
    EXPECT_EQ(page->verticalScrollBar()->value(), 3 * kScrollLinePixels);

    // A list on a pushed page: its rows take no wheel of their own.
    auto list = std::make_shared<ListScreen>(60);
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    window.setRootViewController(nav);
    nav->pushViewController(list, false);
    QCoreApplication::processEvents();
    TableCell* row = list->table->cellForRow({0, 2});
    ASSERT_NE(row, nullptr);
    auto* bar = list->table->findChild<QScrollArea*>()->verticalScrollBar();
    wheelNotchDown(row->textLabel());
    EXPECT_EQ(bar->value(), 3 * kScrollLinePixels);
}

namespace {
// A page as the almanac builds it: a scrolling area whose content is translucent, with its fill (which
// QScrollArea::setWidget turns on) turned off again, and a value in it.
class ValuePage : public ViewController {
public:
    QLabel* value = nullptr;

protected:
    void loadView() override {
        auto* root = new View();
        auto* layout = new QVBoxLayout(root);
        auto* scroll = new QScrollArea(root);
        scroll->setWidgetResizable(true);
        scroll->setAttribute(Qt::WA_TranslucentBackground);
        auto* content = new View();
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto* column = new QVBoxLayout(content);
        value = new QLabel("December 14");
        QFont big = value->font();
        big.setPointSize(28);
        value->setFont(big);
        column->addWidget(value);
        column->addStretch(1);
        scroll->setWidget(content);
        content->setAutoFillBackground(false);
        layout->addWidget(scroll);
        setView(root);
    }
};

// What the window shows now (its backing store), against the window drawn afresh.
void expectNothingStale(Window& window, const char* when) {
    QCoreApplication::processEvents();
    const QImage shown =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = test::grabWidget(&window).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), fresh.size()) << when;
    EXPECT_EQ(pixelsOfColour(shown, kBeneath, shown.rect()), 0) << when;
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0) << when;
}
} // namespace

TEST_F(DesktopConventionsTest, PushedPageOverAListLeavesNothingStaleOnScreen) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    showWindow(nav);
    QCoreApplication::processEvents();
    auto page = std::make_shared<ValuePage>();
    nav->pushViewController(page, true);
    expectNothingStale(window, "pushed");
    // A value that changes replaces the old one.
    page->value->setText("December 15");
    expectNothingStale(window, "new value");
    // A new size repaints every pixel.
    window.resize(460, 640);
    expectNothingStale(window, "resized");
}

TEST_F(DesktopConventionsTest, BackFromAPageTheKeysMoveThroughTheListAgain) {
    auto list = std::make_shared<ListScreen>();
    auto nav = std::make_shared<NavigationController>(list);
    showWindow(nav);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    nav->pushViewController(std::make_shared<ViewController>(), true);
    press(Qt::Key_Escape);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    // The list has the keyboard again.
    EXPECT_TRUE(list->table->isAncestorOf(QApplication::focusWidget()));
    list->table->deselectRow({0, 0}, false);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(list->table->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

TEST_F(DesktopConventionsTest, AScreenNotOnScreenPresentsOverTheWindow) {
    auto root = std::make_shared<ViewController>();
    showWindow(root);
    // A screen whose view is in no window (a menu page not shown now) asks for an alert.
    auto offscreen = std::make_shared<ViewController>();
    offscreen->view();
    auto alert = std::make_shared<AlertController>("Location", std::nullopt);
    alert->addAction(AlertAction("OK", AlertAction::Style::defaultStyle));
    offscreen->present(alert, false);
    EXPECT_EQ(alert->view()->window(), &window);
    EXPECT_TRUE(alert->view()->isVisible());
    EXPECT_EQ(ViewController::topPresentedViewController(&window), alert.get());
    press(Qt::Key_Return);
    EXPECT_EQ(offscreen->presentedViewController(), nullptr);
}

namespace {
// A page as the catalogue's first page is built: a search field over a list. The field counts the
// times its editing began (what switches a catalogue into its search).
class SearchFieldOverList : public ViewController, public TableViewDataSource {
public:
    TextField* field = nullptr;
    TableView* table = nullptr;
    int editingBegan = 0;
    int numberOfRows(TableView&, int) override { return 5; }
    TableCell* cellForRow(TableView&, IndexPath ip) override {
        auto* cell = new TableCell(CellStyle::defaultStyle, std::nullopt);
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        return cell;
    }

protected:
    void loadView() override {
        auto* root = new View();
        auto* column = new QVBoxLayout(root);
        field = new TextField(root);
        field->addAction(ControlEvent::editingDidBegin, [this] { ++editingBegan; });
        table = new TableView(TableView::Style::plain, root);
        table->setDataSource(this);
        column->addWidget(field);
        column->addWidget(table, 1);
        setView(root);
    }
    void viewDidLoad() override { table->reloadData(); }
};

// A page of controls and no list: a field first, then a button.
class FieldThenButton : public ViewController {
public:
    TextField* field = nullptr;
    Button* button = nullptr;

protected:
    void loadView() override {
        auto* root = new View();
        auto* column = new QVBoxLayout(root);
        field = new TextField(root);
        button = new Button(root);
        button->setTitle("Go");
        column->addWidget(field);
        column->addWidget(button);
        column->addStretch(1);
        setView(root);
    }
};
} // namespace

// Back on a page that never had the keyboard, the keyboard goes to its list (else to its first control
// that is no text field), never to a field, whose editing would begin: the stack used to hand the focus
// to the page's first field in the window's chain.
TEST_F(DesktopConventionsTest, BackOnAPageTheKeyboardGoesToItsListNotItsField) {
    auto first = std::make_shared<SearchFieldOverList>();
    auto nav = std::make_shared<NavigationController>(first);
    auto details = std::make_shared<FieldThenButton>();
    nav->pushViewController(details, false);
    showWindow(nav);
    details->button->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), details->button);
    press(Qt::Key_Escape);
    ASSERT_EQ(nav->topViewController(), first.get());
    EXPECT_EQ(first->editingBegan, 0);
    EXPECT_TRUE(first->table->isAncestorOf(QApplication::focusWidget()));

    // A page without a list: its first control that is no field.
    first->table->setFocus(Qt::OtherFocusReason);
    auto controls = std::make_shared<FieldThenButton>();
    nav->pushViewController(controls, false);
    EXPECT_EQ(QApplication::focusWidget(), controls->button);
}

namespace {
// The colour at the middle of the widget's top edge, `down` pixels below it, in the window's picture.
QColor topEdgeColour(Window& window, QWidget* widget, int down) {
    const QImage image = test::grabWidget(&window);
    return image.pixelColor(widget->mapTo(&window, QPoint(widget->width() / 2, down)));
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}
} // namespace

// Tab (and Shift+Tab) shows a ring on whichever control has the focus, inside a round button's rim too;
// a click shows none.
TEST_F(DesktopConventionsTest, TabShowsAFocusRingOnEveryControlAndAClickNone) {
    auto root = std::make_shared<ViewController>();
    auto* column = new QVBoxLayout(root->view());
    auto* plain = new Button(root->view());
    plain->setTitle("Plain");
    plain->setTintColor(QColor(255, 160, 0));
    // As the main screen's round buttons: a 2-pixel rim in the tint's colour around a dark face.
    auto* round = new Button(root->view());
    round->setFixedSize(44, 44);
    round->setTitle("\u2699");
    round->setTintColor(QColor(160, 160, 215));
    Layer rim = layerOf(round);
    rim.cornerRadius = 22.5;
    rim.borderWidth = 2;
    rim.borderColor = QColor(160, 160, 215);
    rim.backgroundColor = QColor(20, 20, 60);
    setLayer(round, rim);
    auto* toggle = new Switch(root->view());
    auto* slider = new Slider(root->view());
    auto* field = new TextField(root->view());
    auto list = std::make_shared<ListScreen>(3);
    root->addChild(list);
    for (QWidget* w : std::vector<QWidget*>{plain, round, toggle, slider, field, list->view()})
        column->addWidget(w);
    QPalette highlight = root->view()->palette();
    highlight.setColor(QPalette::Highlight, QColor(255, 0, 255));
    for (QWidget* w : std::vector<QWidget*>{toggle, slider, field, list->view()}) {
        QList<QWidget*> parts = w->findChildren<QWidget*>();
        parts << w;
        for (QWidget* part : parts)
            part->setPalette(highlight);
    }
    showWindow(root);

    std::set<QWidget*> ringed;
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focusRingTarget(), focus) << focus->metaObject()->className();
        ringed.insert(focus);
    }
    EXPECT_TRUE(ringed.count(plain) && ringed.count(round) && ringed.count(toggle) && ringed.count(slider) &&
                ringed.count(field) && ringed.count(list->table->findChild<QScrollArea*>()));

    // Drawn: in the tint on a plain button, inside the round button's 2-pixel rim, in the highlight
    // colour on the others.
    plain->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(near(topEdgeColour(window, plain, 1), QColor(255, 160, 0)))
        << topEdgeColour(window, plain, 1).name().toStdString();
    round->setFocus(Qt::BacktabFocusReason);
    const QColor inside = topEdgeColour(window, round, 4);
    EXPECT_TRUE(near(inside, round->tintColor())) << inside.name().toStdString();
    for (QWidget* w : std::vector<QWidget*>{toggle, slider, list->table->findChild<QScrollArea*>()}) {
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(near(topEdgeColour(window, w, 1), QColor(255, 0, 255)))
            << w->metaObject()->className() << " " << topEdgeColour(window, w, 1).name().toStdString();
    }

    // The mouse takes the rings away, also where a click gives the focus.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(focusRingTarget(), nullptr);
    EXPECT_FALSE(near(topEdgeColour(window, round, 4), round->tintColor()) &&
                 near(topEdgeColour(window, slider, 1), QColor(255, 0, 255)));
}
