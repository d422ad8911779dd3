// The view toolkit: screens and their hooks, navigation, modal presentation, tables, alerts, controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "UiTestSupport.h"
#include "foundation/Time.h"
#include "platform/DispatchQueue.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Button.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/QtMainQueue.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/Window.h"

using namespace orvella;
using namespace orvella::ui;

namespace {

// Records its hooks.
class Screen : public ViewController {
public:
    explicit Screen(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {
        setTitle(name_);
    }

protected:
    void viewDidLoad() override { log_->push_back(name_ + ".load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class KitTest : public test::WidgetTest {
protected:
    void SetUp() override { window.resize(400, 600); }
    Window window;
    std::vector<std::string> log;
};

} // namespace

TEST_F(KitTest, NavigationStackRunsHooksAndShowsTitlesAndBack) {
    auto root = std::make_shared<Screen>("A", &log);
    auto nav = std::make_shared<NavigationController>(root);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    EXPECT_EQ(log, (std::vector<std::string>{"A.load", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(nav->titleLabel()->text(), "A");
    EXPECT_FALSE(nav->backButton()->isVisible());

    log.clear();
    auto b = std::make_shared<Screen>("B", &log);
    nav->pushViewController(b, true);
    EXPECT_EQ(log, (std::vector<std::string>{"A.willDisappear", "B.load", "B.willAppear", "A.didDisappear",
                                             "B.didAppear"}));
    EXPECT_EQ(b->navigationController(), nav.get());
    EXPECT_EQ(b->parentViewController(), nav.get());
    EXPECT_EQ(nav->titleLabel()->text(), "B");
    EXPECT_TRUE(nav->backButton()->isVisible());
    EXPECT_EQ(nav->backButton()->title(), "\u2039 A");

    b->navigationItem().setTitle("Bee");
    EXPECT_EQ(nav->titleLabel()->text(), "Bee");

    log.clear();
    nav->backButton()->click();
    EXPECT_EQ(log,
              (std::vector<std::string>{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewController(false), nullptr); // the root stays
}

TEST_F(KitTest, RightBarButtonsAreShownAndTriggered) {
    auto root = std::make_shared<Screen>("A", &log);
    auto nav = std::make_shared<NavigationController>(root);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    int taps = 0;
    root->navigationItem().setRightBarButtonItems({std::make_shared<BarButtonItem>(
        "Edit", BarButtonItem::Style::plain, [&](BarButtonItem&) { ++taps; })});
    ASSERT_EQ(nav->rightButtons().size(), 1u);
    EXPECT_EQ(nav->rightButtons()[0]->title(), "Edit");
    nav->rightButtons()[0]->click();
    EXPECT_EQ(taps, 1);
}

TEST_F(KitTest, PresentAndDismissModalScreen) {
    auto root = std::make_shared<Screen>("A", &log);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    log.clear();
    auto modal = std::make_shared<Screen>("M", &log);
    bool presented = false;
    root->present(modal, true, [&] { presented = true; });
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), modal.get());
    EXPECT_EQ(modal->presentingViewController(), root.get());
    EXPECT_TRUE(modal->view()->isVisible());
    EXPECT_EQ(modal->view()->geometry(), window.rect());
    EXPECT_EQ(log, (std::vector<std::string>{"M.load", "M.willAppear", "M.didAppear"}));

    // A presented screen closes itself through its presenter.
    log.clear();
    bool dismissed = false;
    modal->dismissAnimated(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentingViewController(), nullptr);
    EXPECT_FALSE(modal->view()->isVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"M.willDisappear", "M.didDisappear"}));

    // Nothing to close.
    log.clear();
    root->dismissAnimated(false);
    EXPECT_TRUE(log.empty());
}

TEST_F(KitTest, ScreenInsidePresentedNavigationClosesTheNavigation) {
    auto root = std::make_shared<Screen>("A", &log);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto inner = std::make_shared<Screen>("I", &log);
    auto nav = std::make_shared<NavigationController>(inner);
    root->present(nav, false);
    EXPECT_TRUE(inner->isAppeared());
    inner->dismissAnimated(true);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(inner->isAppeared());
}

namespace {
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::vector<std::string>> sections{{"Sun", "Moon"}, {"Vega"}};
    std::vector<IndexPath> selected;
    int made = 0;
    int numberOfSections(TableView&) override { return int(sections.size()); }
    int numberOfRows(TableView&, int s) override { return int(sections[std::size_t(s)].size()); }
    std::optional<std::string> titleForHeader(TableView&, int s) override {
        return s == 0 ? std::optional<std::string>("Solar system") : std::nullopt;
    }
    TableCell* cellForRow(TableView& t, IndexPath ip) override {
        TableCell* c = t.dequeueReusableCell("row");
        if (!c) {
            c = new TableCell(CellStyle::subtitle, "row");
            ++made;
        }
        c->textLabel()->setText(sections[std::size_t(ip.section)][std::size_t(ip.row)]);
        return c;
    }
    void didSelectRow(TableView&, IndexPath ip) override { selected.push_back(ip); }
    std::vector<ContextualAction> trailingSwipeActions(TableView&, IndexPath ip) override {
        return {ContextualAction(ContextualAction::Style::destructive, "Delete",
                                 [this, ip](ContextualAction&, std::function<void(bool)> done) {
                                     sections[std::size_t(ip.section)].erase(
                                         sections[std::size_t(ip.section)].begin() + ip.row);
                                     done(true);
                                 })};
    }
};
} // namespace

TEST_F(KitTest, TableShowsSectionsReusesCellsAndSelects) {
    Rows rows;
    TableView table;
    table.resize(320, 400);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    table.show();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRows(0), 2);
    EXPECT_EQ(table.numberOfRows(1), 1);
    EXPECT_EQ(table.headerTitle(0), "Solar system");
    EXPECT_EQ(table.headerTitle(1), std::nullopt);
    EXPECT_EQ(table.cellForRow({1, 0})->textLabel()->text(), "Vega");
    EXPECT_EQ(table.cellForRow({0, 1})->indexPath(), (IndexPath{0, 1}));

    // A click selects the row and tells the delegate; another click moves the selection.
    QTest::mouseClick(table.cellForRow({0, 1}), Qt::LeftButton);
    EXPECT_EQ(rows.selected, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_TRUE(table.cellForRow({0, 1})->isSelected());
    table.userSelectedRow({1, 0});
    EXPECT_FALSE(table.cellForRow({0, 1})->isSelected());
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{1, 0}));
    table.deselectRow({1, 0}, true);
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);

    // Reloading reuses the cells of the last pass.
    table.reloadData();
    EXPECT_EQ(rows.made, 3);

    // A drag to the left over a row shows its actions at the row's right end; a tap elsewhere hides them.
    TableCell* sun = table.cellForRow({0, 0});
    std::size_t selections = rows.selected.size();
    QTest::mousePress(sun, Qt::LeftButton, {}, QPoint(250, 20));
    QTest::mouseMove(sun, QPoint(150, 24));
    QTest::mouseRelease(sun, Qt::LeftButton, {}, QPoint(150, 24));
    ASSERT_EQ(table.swipeActionButtons().size(), 1u);
    EXPECT_EQ(table.swipeActionButtons()[0]->title(), "Delete");
    QRect strip = table.swipeActionButtons()[0]->parentWidget()->geometry();
    EXPECT_EQ(strip.right(), sun->geometry().right());
    EXPECT_EQ(strip.top(), sun->geometry().top());
    EXPECT_EQ(rows.selected.size(), selections); // the swipe is not a tap
    table.userSelectedRow({1, 0});
    EXPECT_TRUE(table.swipeActionButtons().empty());
    EXPECT_EQ(rows.selected.size(), selections);

    // The swipe action removes a row; the table shows it after a reload.
    auto actions = table.swipeActions({0, 0});
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].title(), "Delete");
    EXPECT_EQ(actions[0].style(), ContextualAction::Style::destructive);
    bool performed = false;
    actions[0].perform([&](bool ok) { performed = ok; });
    EXPECT_TRUE(performed);
    table.reloadData();
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_EQ(table.cellForRow({0, 0})->textLabel()->text(), "Moon");
}

TEST_F(KitTest, AlertClosesThenRunsTheChosenHandler) {
    auto root = std::make_shared<Screen>("A", &log);
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto alert = std::make_shared<AlertController>("Delete?", "This cannot be undone.");
    std::vector<std::string> chosen;
    bool closedBeforeHandler = false;
    alert->addAction(
        AlertAction("Cancel", AlertAction::Style::cancel, [&](auto& a) { chosen.push_back(a.title()); }));
    alert->addAction(AlertAction("Delete", AlertAction::Style::destructive, [&](auto& a) {
        closedBeforeHandler = root->presentedViewController() == nullptr;
        chosen.push_back(a.title());
    }));
    root->present(alert, true);
    ASSERT_EQ(alert->actionButtons().size(), 2u);
    EXPECT_EQ(alert->actionButtons()[1]->title(), "Delete");
    alert->actionButtons()[1]->click();
    EXPECT_EQ(chosen, (std::vector<std::string>{"Delete"}));
    EXPECT_TRUE(closedBeforeHandler);
}

TEST_F(KitTest, ControlsSendValueChangedOnlyForTheUser) {
    Switch sw;
    int changes = 0;
    sw.addAction(ControlEvent::valueChanged, [&] { ++changes; });
    sw.setOn(true);
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(changes, 0);
    sw.click();
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(changes, 1);

    SegmentedControl seg({"high", "low"});
    int segChanges = 0;
    seg.addAction(ControlEvent::valueChanged, [&] { ++segChanges; });
    EXPECT_EQ(seg.selectedSegmentIndex(), SegmentedControl::noSegment);
    seg.setSelectedSegmentIndex(1);
    EXPECT_EQ(segChanges, 0);
    seg.resize(200, 32);
    QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(20, 16));
    EXPECT_EQ(seg.selectedSegmentIndex(), 0);
    EXPECT_EQ(segChanges, 1);
}

TEST_F(KitTest, DatePickerKeepsTheDateToTheMillisecond) {
    DatePicker picker;
    int changes = 0;
    picker.addAction(ControlEvent::valueChanged, [&] { ++changes; });
    Date d{757382400.25}; // 2025-01-01 00:00:00.25 UTC
    picker.setDate(d);
    EXPECT_DOUBLE_EQ(picker.date().secondsSinceReferenceDate, d.secondsSinceReferenceDate);
    EXPECT_EQ(changes, 0);
    // Up on the hour ("01.01.2025 00:00" in Germany, in Greenwich time) steps one hour.
    picker.setLocale(QLocale("de_DE"));
    picker.setTimeZone("UTC");
    ASSERT_EQ(picker.editor()->text(), "01.01.2025 00:00");
    picker.editor()->setCursorPosition(12);
    QTest::keyClick(picker.editor(), Qt::Key_Up);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(picker.date().secondsSinceReferenceDate, d.secondsSinceReferenceDate + 3600);
    EXPECT_EQ(picker.editor()->text(), "01.01.2025 01:00");
}

namespace {

// Selects the whole field, types and presses Enter, as a user does.
void typeInto(DatePicker& picker, const QString& text) {
    QTest::keyClick(picker.editor(), Qt::Key_A, Qt::ControlModifier);
    test::typeText(picker.editor(), text);
    QTest::keyClick(picker.editor(), Qt::Key_Return);
}

} // namespace

// Whatever the locale, a field reads its own display format, ISO dates and 24-hour times; an AM or PM
// typed in a 12-hour field decides the half of the day. A typed date keeps the time of day and a typed
// time keeps the date (here 15 March 2026, 14:30 in Greenwich time).
TEST_F(KitTest, DatePickerTakesTypedDatesAndTimesAsTyped) {
    using Mode = DatePicker::Mode;
    struct Case {
        const char* locale;
        Mode mode;
        const char* typed;
        QDateTime expected; // UTC
        const char* shown;
    };
    const QDate start(2026, 3, 15);
    const QTime afternoon(14, 30);
    const QDate typedDay(2027, 8, 2);
    auto utc = [](QDate d, QTime t) { return QDateTime(d, t, Qt::UTC); };
    const Case cases[] = {
        {"en_US", Mode::date, "2027-08-02", utc(typedDay, afternoon), "8/2/2027"},
        {"en_US", Mode::date, "8/2/2027", utc(typedDay, afternoon), "8/2/2027"},
        {"en_GB", Mode::date, "2027-08-02", utc(typedDay, afternoon), "02/08/2027"},
        {"en_GB", Mode::date, "02/08/2027", utc(typedDay, afternoon), "02/08/2027"},
        {"de_DE", Mode::date, "2027-08-02", utc(typedDay, afternoon), "02.08.2027"},
        {"de_DE", Mode::date, "2.8.2027", utc(typedDay, afternoon), "02.08.2027"},
        {"en_US", Mode::time, "10:00", utc(start, QTime(10, 0)), "10:00 AM"},
        {"en_US", Mode::time, "10:00 PM", utc(start, QTime(22, 0)), "10:00 PM"},
        {"en_US", Mode::time, "10:00 pm", utc(start, QTime(22, 0)), "10:00 PM"},
        {"en_US", Mode::time, "22:00", utc(start, QTime(22, 0)), "10:00 PM"},
        {"en_US", Mode::time, "12:05 AM", utc(start, QTime(0, 5)), "12:05 AM"},
        {"en_GB", Mode::time, "10:00", utc(start, QTime(10, 0)), "10:00"},
        {"en_GB", Mode::time, "10:00 pm", utc(start, QTime(22, 0)), "22:00"},
        {"de_DE", Mode::time, "10:00", utc(start, QTime(10, 0)), "10:00"},
        {"de_DE", Mode::time, "22:00", utc(start, QTime(22, 0)), "22:00"},
        {"de_DE", Mode::dateAndTime, "2027-08-02 10:00", utc(typedDay, QTime(10, 0)), "02.08.2027 10:00"},
        {"en_US", Mode::dateAndTime, "2027-08-02T22:15", utc(typedDay, QTime(22, 15)), "8/2/2027 10:15 PM"},
        {"en_US", Mode::dateAndTime, "8/2/2027 10:15 PM", utc(typedDay, QTime(22, 15)), "8/2/2027 10:15 PM"},
        {"en_US", Mode::dateAndTime, "2027-08-02", utc(typedDay, afternoon), "8/2/2027 2:30 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + "\"");
        DatePicker picker;
        picker.setLocale(QLocale(c.locale));
        picker.setMode(c.mode);
        picker.setTimeZone("UTC");
        picker.setDate(Date{double(utc(start, afternoon).toSecsSinceEpoch()) - kUnixSecondsAtReferenceDate});
        int changes = 0;
        picker.addAction(ControlEvent::valueChanged, [&] { ++changes; });
        typeInto(picker, c.typed);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(picker.editor()->dateTime().toUTC(), c.expected);
        EXPECT_EQ(picker.editor()->text().toStdString(), c.shown);
    }
}

// The fields write and read days on the calendar of every other date label: Julian before 1582 October 15,
// Gregorian from then on; a year before AD 1 is written with its era and may be typed so or as an ISO
// year numbered as astronomers do (0 is 1 BC). Published Julian dates (Meeus, chapter 7): the reform
// (JD 2299160.5 is 1582 October 15, the day after Julian October 4), 1066 October 14 (JD 2110700.5),
// 333 January 27 (JD 1842712.5), -1000 July 12 (JD 1356000.5); 1500 February 29 is a Julian leap day.
TEST_F(KitTest, DatePickerWritesAndReadsDaysOnTheCalendarOfTheLabels) {
    struct Case {
        const char* locale;
        const char* typed;
        double julianDate; // 0h UT
        const char* shown;
    };
    const Case cases[] = {
        {"en_US", "1066-10-14", 2110700.5, "10/14/1066"},
        {"en_US", "10/14/1066", 2110700.5, "10/14/1066"},
        {"de_DE", "14.10.1066", 2110700.5, "14.10.1066"},
        {"en_US", "1582-10-15", 2299160.5, "10/15/1582"},
        {"en_US", "1582-10-04", 2299159.5, "10/4/1582"},
        {"en_US", "1500-02-29", 2268991.5, "2/29/1500"},
        {"en_US", "333-01-27", 1842712.5, "1/27/0333"},
        {"en_US", "-1000-07-12", 1356000.5, "7/12/1001 BC"},
        {"en_US", "7/12/1001 BC", 1356000.5, "7/12/1001 BC"},
        {"en_US", "0000-01-01", 1721057.5, "1/1/1 BC"},
        {"en_US", "1/1/501 bc", 1538432.5, "1/1/501 BC"},
        {"de_DE", "1.1.1 v. Chr.", 1721057.5, "01.01.1 v. Chr."},
        {"ja_JP", "紀元前501/1/1", 1538432.5, "紀元前501/01/01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " \"" + c.typed + "\"");
        DatePicker picker;
        picker.setLocale(QLocale(c.locale));
        picker.setMode(DatePicker::Mode::date);
        picker.setTimeZone("UTC");
        picker.setDate(Date{757382400}); // 2025-01-01 00:00 UTC
        int changes = 0;
        picker.addAction(ControlEvent::valueChanged, [&] { ++changes; });
        typeInto(picker, c.typed);
        EXPECT_EQ(changes, 1);
        EXPECT_NEAR(julianDate(picker.date()), c.julianDate, 1e-8);
        EXPECT_EQ(picker.editor()->text().toStdString(), c.shown);
        EXPECT_EQ(picker.editor()->date().toJulianDay(), qint64(c.julianDate + 0.5));
        // Set from code, the moment is written the same way.
        DatePicker shown;
        shown.setLocale(QLocale(c.locale));
        shown.setMode(DatePicker::Mode::date);
        shown.setTimeZone("UTC");
        shown.setDate(dateFromJulianDate(c.julianDate));
        EXPECT_EQ(shown.editor()->text().toStdString(), c.shown);
    }
    // The day the reform dropped is no day; a step from the last Julian day lands on the first Gregorian.
    DatePicker picker;
    picker.setLocale(QLocale("en_US"));
    picker.setMode(DatePicker::Mode::date);
    picker.setTimeZone("UTC");
    picker.setDate(dateFromJulianDate(2299159.5));
    typeInto(picker, "1582-10-10");
    EXPECT_NEAR(julianDate(picker.date()), 2299159.5, 1e-8);
    picker.editor()->setCursorPosition(3);
    QTest::keyClick(picker.editor(), Qt::Key_Up);
    EXPECT_EQ(picker.editor()->text(), "10/15/1582");
    EXPECT_NEAR(julianDate(picker.date()), 2299160.5, 1e-8);
}

// Text that names no date or time goes back to the moment shown; nothing changes.
TEST_F(KitTest, DatePickerGoesBackFromTextThatIsNoDate) {
    for (const char* typed : {"2027-02-30", "31.31.2027", "25:00", "13:00 PM", "soon"}) {
        SCOPED_TRACE(typed);
        DatePicker picker;
        picker.setLocale(QLocale("de_DE"));
        picker.setMode(QString(typed).contains(':') ? DatePicker::Mode::time : DatePicker::Mode::date);
        picker.setTimeZone("UTC");
        const Date before{757382400}; // 2025-01-01 00:00 UTC
        picker.setDate(before);
        const QString shown = picker.editor()->text();
        int changes = 0;
        picker.addAction(ControlEvent::valueChanged, [&] { ++changes; });
        typeInto(picker, typed);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(picker.date(), before);
        EXPECT_EQ(picker.editor()->text(), shown);
    }
}

// A screen that refreshes its picker while the user is in it (the settings refresh every second) neither
// replaces the text being typed nor the selection about to be typed over.
TEST_F(KitTest, DatePickerKeepsTypingThroughARefresh) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* picker = new DatePicker(&window);
    picker->setLocale(QLocale("en_US"));
    picker->setMode(DatePicker::Mode::date);
    picker->setTimeZone("UTC");
    picker->show();
    const Date refreshed{757382400}; // 2025-01-01 00:00 UTC
    picker->setDate(refreshed);
    picker->editor()->setFocus();
    ASSERT_TRUE(picker->editor()->hasFocus());
    QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
    picker->setDate(Date{refreshed.secondsSinceReferenceDate + 86400});
    EXPECT_EQ(picker->editor()->selectedText(), "1/1/2025");
    QTest::keyClicks(picker->editor(), "2027-08");
    picker->setDate(Date{refreshed.secondsSinceReferenceDate + 2 * 86400});
    QTest::keyClicks(picker->editor(), "-02");
    QTest::keyClick(picker->editor(), Qt::Key_Return);
    EXPECT_EQ(picker->editor()->date(), QDate(2027, 8, 2));
    EXPECT_EQ(picker->editor()->text(), "8/2/2027");
    // Once the typing is taken, a refresh shows again, in the field or out of it.
    ASSERT_TRUE(picker->editor()->hasFocus());
    picker->setDate(refreshed);
    EXPECT_EQ(picker->editor()->text(), "1/1/2025");
    picker->clearFocus();
    picker->setDate(Date{refreshed.secondsSinceReferenceDate + 86400});
    EXPECT_EQ(picker->editor()->text(), "1/2/2025");
}

TEST_F(KitTest, AnimationRunsOnTheMainQueueClockAndCanBeInterrupted) {
    QObject target;
    double value = 0;
    std::vector<bool> done;
    Animation::start(
        &target, "alpha", 0.25, 0, 1, [&](double v) { value = v; }, [&](bool f) { done.push_back(f); });
    test::advanceMainQueue(0.125);
    EXPECT_GT(value, 0.3);
    EXPECT_LT(value, 0.7);
    // A new animation of the same key interrupts the running one.
    Animation::start(
        &target, "alpha", 0.5, value, 0, [&](double v) { value = v; }, [&](bool f) { done.push_back(f); });
    EXPECT_EQ(done, (std::vector<bool>{false}));
    test::advanceMainQueue(0.51);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(done, (std::vector<bool>{false, true}));
}

TEST_F(KitTest, AnimationStillRunningWhenItsQueueGoesAwayIsFreed) {
    // The application quits with a banner still fading: its queue drops the pending frame.
    setMainQueue(std::make_shared<ManualQueue>("main"));
    QObject target;
    std::weak_ptr<Animation> animation = Animation::start(&target, "alpha", 10, 0, 1, [](double) {});
    test::advanceMainQueue(0.1);
    ASSERT_FALSE(animation.expired());
    setMainQueue(std::make_shared<ManualQueue>("main"));
    EXPECT_TRUE(animation.expired());
}

TEST_F(KitTest, FinishAllEndsRunningAnimationsAndTheirCompletionsAtOnce) {
    // What the application does when it quits with a menu sliding in: the slide's completion runs now and
    // lets go of what it holds, instead of inside the application's destruction.
    QObject target;
    double slide = 0, fade = 1;
    std::vector<std::string> done;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watched = held;
    Animation::start(
        &target, "menu", 0.25, 0, 1, [&](double v) { slide = v; },
        [&, held = std::move(held)](bool finished) {
            done.push_back(finished ? "slide finished" : "slide cancelled");
            // A completion that starts another animation: that one ends too.
            Animation::start(
                &target, "fade", 0.5, 1, 0, [&](double v) { fade = v; },
                [&](bool f) { done.push_back(f ? "fade finished" : "fade cancelled"); });
        });
    test::advanceMainQueue(0.1);
    ASSERT_LT(slide, 1);
    EXPECT_FALSE(watched.expired());
    Animation::finishAll();
    EXPECT_EQ(slide, 1);
    EXPECT_EQ(fade, 0);
    EXPECT_EQ(done, (std::vector<std::string>{"slide finished", "fade finished"}));
    EXPECT_TRUE(watched.expired());
    // Nothing is left to run.
    test::advanceMainQueue(1);
    EXPECT_EQ(done.size(), 2u);
    Animation::finishAll();
    EXPECT_EQ(done.size(), 2u);
}

TEST_F(KitTest, QtMainQueueRunsTasksOnTheEventLoopInTimeOrder) {
    QtMainQueue queue;
    EXPECT_TRUE(queue.isCurrent());
    std::vector<int> order;
    queue.asyncAfter(0.02, [&] { order.push_back(2); });
    queue.async([&] { order.push_back(1); });
    EXPECT_TRUE(order.empty());
    double start = queue.now();
    while (order.size() < 2 && queue.now() - start < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_GE(queue.now() - start, 0.02);
}

namespace {
struct LongList : TableViewDataSource {
    int made = 0;
    int numberOfRows(TableView&, int) override { return 10000; }
    TableCell* cellForRow(TableView& t, IndexPath ip) override {
        TableCell* c = t.dequeueReusableCell("row");
        if (!c) {
            c = new TableCell(CellStyle::defaultStyle, "row");
            c->setFixedHeight(50);
            ++made;
        }
        c->textLabel()->setText("Star " + std::to_string(ip.row));
        return c;
    }
};
} // namespace

TEST_F(KitTest, LongTableMakesOnlyTheRowsOnScreen) {
    LongList rows;
    TableView table;
    table.resize(320, 400);
    table.setDataSource(&rows);
    table.reloadData();
    table.show();
    test::drainMainQueue();
    EXPECT_EQ(table.numberOfRows(0), 10000);
    // 400 points of 50-point rows, and a margin either side.
    EXPECT_LE(table.visibleCells().size(), 16u);
    EXPECT_LE(rows.made, 16);
    EXPECT_NE(table.cellForRow({0, 0}), nullptr);
    EXPECT_EQ(table.cellForRow({0, 5000}), nullptr);

    table.selectRow({0, 9990}, false);
    table.scrollToRow({0, 9990});
    TableCell* far = table.cellForRow({0, 9990});
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->textLabel()->text(), "Star 9990");
    EXPECT_TRUE(far->isSelected());
    EXPECT_EQ(table.cellForRow({0, 0}), nullptr);
    // The rows that scrolled away were reused.
    EXPECT_LE(rows.made, 20);
}

TEST_F(KitTest, StackViewForgetsSubviewsDeletedElsewhere) {
    ui::StackView stack;
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* c = new QWidget;
    stack.addArrangedSubview(a);
    stack.addArrangedSubview(b);
    stack.addArrangedSubview(c);
    delete b;
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{a, c}));
    stack.removeArrangedSubview(a);
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{c}));
    delete a; // no longer arranged: deleting it changes nothing
    EXPECT_EQ(stack.arrangedSubviews(), (std::vector<QWidget*>{c}));
    stack.setAxis(ui::StackView::Axis::vertical); // lays out what is left without touching freed widgets
}

TEST_F(KitTest, StackViewDestroyedWithItsSubviewsTouchesNoFreedMemory) {
    // The widget base deletes the subviews after the stack's own members are gone; their destroyed
    // signals must not reach the arrangement list then (the sanitizer build reports the old fault here).
    auto* stack = new ui::StackView;
    for (int i = 0; i < 3; ++i)
        stack->addArrangedSubview(new QWidget);
    QPointer<QWidget> first = stack->arrangedSubviews().front();
    delete stack;
    EXPECT_TRUE(first.isNull());
}
