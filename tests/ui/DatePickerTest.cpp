// The date picker's calendar, its steps and its refusals, on the calendar every date label is written in:
// Julian before 1582 October 15, Gregorian from then on. Published Julian dates (Meeus, chapter 7): JD
// 2299159.5 is 1582 October 4 (Julian), the day before 2299160.5, October 15 (Gregorian); 1066 October 14
// is JD 2110700.5.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "UiTestSupport.h"
#include "foundation/Time.h"
#include "platform/Styles.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/MonthCalendar.h"
#include "ui/kit/Window.h"

using namespace orvella;
using namespace orvella::ui;

namespace {

class DatePickerTest : public test::WidgetTest {
protected:
    void SetUp() override {
        window.resize(600, 300);
        picker = new DatePicker(&window);
        picker->setGeometry(360, 10, 220, 30);
        picker->setLocale(QLocale("en_US"));
        picker->setMode(DatePicker::Mode::date);
        picker->setTimeZone("UTC");
        picker->addAction(ControlEvent::valueChanged, [this] { ++changes; });
        window.show();
    }
    // The picker's field shows the day at 0h UT of the Julian date.
    void show(double julianDate) {
        picker->setDate(dateFromJulianDate(julianDate));
        changes = 0;
    }
    // Types over the field's text (nothing: empties it) and presses Enter.
    void typeIn(const QString& text) {
        QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(picker->editor(), Qt::Key_Backspace);
        test::typeText(picker->editor(), text);
        QTest::keyClick(picker->editor(), Qt::Key_Return);
    }

    Window window;
    DatePicker* picker = nullptr;
    int changes = 0;
};

void typeYear(MonthCalendar& calendar, const char* year) {
    QTest::keyClick(calendar.yearField(), Qt::Key_A, Qt::ControlModifier);
    test::typeText(calendar.yearField(), year);
    QTest::keyClick(calendar.yearField(), Qt::Key_Return);
}

void chooseMonth(MonthCalendar& calendar, int month) {
    calendar.monthButton()->menu()->actions().at(month - 1)->trigger();
}

} // namespace

// A day clicked is the day set, from a calendar opened on either side of the reform, on every month it
// reaches: by the arrows, the month menu or a year typed into it.
TEST_F(DatePickerTest, TheCalendarSetsTheDayClicked) {
    struct Case {
        const char* what;
        double opened;
        std::function<void(MonthCalendar&)> reach;
        int clicked;
        double julianDate;
        const char* shown;
    };
    auto nothing = [](MonthCalendar&) {};
    const Case cases[] = {
        {"Julian October 4, day 1", 2299159.5, nothing, 1, 2299156.5, "10/1/1582"},
        {"Julian October 4, day 15", 2299159.5, nothing, 15, 2299160.5, "10/15/1582"},
        {"Gregorian October 15, day 4", 2299160.5, nothing, 4, 2299159.5, "10/4/1582"},
        {"Gregorian October 15, day 31", 2299160.5, nothing, 31, 2299176.5, "10/31/1582"},
        {"November 15, back to September", 2299191.5,
         [](MonthCalendar& c) {
             c.previousButton()->click();
             c.previousButton()->click();
         },
         1, 2299126.5, "9/1/1582"},
        {"Julian October 4, on to November", 2299159.5, [](MonthCalendar& c) { c.nextButton()->click(); }, 1,
         2299177.5, "11/1/1582"},
        {"Julian September 25, on to October", 2299150.5, [](MonthCalendar& c) { c.nextButton()->click(); },
         15, 2299160.5, "10/15/1582"},
        {"Gregorian December, the menu's September", 2299207.5, [](MonthCalendar& c) { chooseMonth(c, 9); },
         1, 2299126.5, "9/1/1582"},
        {"2025, typed 1066 and October", 2460676.5,
         [](MonthCalendar& c) {
             typeYear(c, "1066");
             chooseMonth(c, 10);
         },
         14, 2110700.5, "10/14/1066"},
        {"1066, typed 1583", 2110700.5, [](MonthCalendar& c) { typeYear(c, "1583"); }, 4, 2299514.5,
         "10/4/1583"},
        {"1001 BC, typed 501 BC and January", 1356000.5,
         [](MonthCalendar& c) {
             typeYear(c, "501 BC");
             chooseMonth(c, 1);
         },
         1, 1538432.5, "1/1/501 BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.opened);
        picker->calendarButton()->click();
        MonthCalendar* calendar = picker->calendar();
        ASSERT_NE(calendar, nullptr);
        c.reach(*calendar);
        const QRect day = calendar->dayRect(c.clicked);
        ASSERT_FALSE(day.isEmpty());
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, day.center());
        EXPECT_EQ(picker->calendar(), nullptr);
        EXPECT_EQ(changes, 1);
        EXPECT_NEAR(julianDate(picker->date()), c.julianDate, 1e-8);
        EXPECT_EQ(picker->editor()->text().toStdString(), c.shown);
    }
}

// October 1582 has the days 1-4 and 15-31, a week running on from Thursday the 4th to Friday the 15th;
// 1066 October 14 was a Saturday, the last column of a week that starts on Sunday.
TEST_F(DatePickerTest, TheCalendarLaysOutTheReformAndTheWeekdays) {
    show(2299159.5);
    picker->calendarButton()->click();
    MonthCalendar* calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    std::vector<int> october{1, 2, 3, 4};
    for (int d = 15; d <= 31; ++d)
        october.push_back(d);
    EXPECT_EQ(calendar->days(), october);
    const QRect fourth = calendar->dayRect(4);
    const QRect fifteenth = calendar->dayRect(15);
    EXPECT_EQ(fifteenth.top(), fourth.top());
    EXPECT_EQ(fifteenth.left(), fourth.right() + 1);
    EXPECT_EQ(fifteenth.left(), 5 * fifteenth.width());
    EXPECT_TRUE(calendar->dayRect(10).isEmpty());
    // The arrow keys run on across the gap as well, from the day shown.
    EXPECT_EQ(calendar->selectedDay(), 2299160);
    QTest::keyClick(calendar->grid(), Qt::Key_Right);
    QTest::keyClick(calendar->grid(), Qt::Key_Return);
    EXPECT_EQ(picker->editor()->text(), "10/15/1582");
    EXPECT_EQ(picker->calendar(), nullptr);
    EXPECT_EQ(changes, 1);

    show(2110700.5);
    picker->calendarButton()->click();
    calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->dayRect(14).left(), 6 * calendar->dayRect(14).width());
    QTest::keyClick(calendar, Qt::Key_Escape);
    EXPECT_EQ(picker->calendar(), nullptr);
    EXPECT_EQ(changes, 0);
}

// Up and Down step the part under the cursor on the labels' calendar: a year, a month or a day from the
// last Julian day lands on the day of that number of the Gregorian calendar (Qt's own calendar, which is
// Gregorian throughout, would make 1582 October 4 plus one year 1583 October 14).
TEST_F(DatePickerTest, StepsAcrossTheReformKeepTheDayWritten) {
    struct Case {
        double from;
        int cursor;
        Qt::Key key;
        double julianDate;
        const char* shown;
    };
    const Case cases[] = {
        {2299159.5, 7, Qt::Key_Up, 2299514.5, "10/4/1583"},
        {2299514.5, 7, Qt::Key_Down, 2299159.5, "10/4/1582"},
        {2299159.5, 0, Qt::Key_Up, 2299180.5, "11/4/1582"},
        {2299159.5, 3, Qt::Key_Up, 2299160.5, "10/15/1582"},
        {2299160.5, 3, Qt::Key_Down, 2299159.5, "10/4/1582"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " cursor " + std::to_string(c.cursor));
        show(c.from);
        picker->editor()->setCursorPosition(c.cursor);
        QTest::keyClick(picker->editor(), c.key);
        EXPECT_EQ(changes, 1);
        EXPECT_NEAR(julianDate(picker->date()), c.julianDate, 1e-8);
        EXPECT_EQ(picker->editor()->text().toStdString(), c.shown);
    }
}

// Text that is no date or time, a day the calendar does not have, or a date outside 3000 BC to AD 3000 is
// refused with the reason beside the field, in its font and colours; the date stays as it was.
TEST_F(DatePickerTest, ARefusedDateSaysWhy) {
    const QColor text(250, 200, 10), field(20, 30, 40);
    picker->setTextColor(text);
    picker->setFieldColor(field);
    const char* noSuchDay = "No such day on the calendar";
    const char* outside = "Only dates from 3000 BC to AD 3000";
    const char* noDate = "Not a date";
    const char* noTime = "Not a time of day";
    struct Case {
        DatePicker::Mode mode;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {DatePicker::Mode::date, "1582-10-10", noSuchDay},
        {DatePicker::Mode::date, "10/10/1582", noSuchDay},
        {DatePicker::Mode::date, "1700-02-29", noSuchDay},
        {DatePicker::Mode::date, "2/29/1700", noSuchDay},
        {DatePicker::Mode::date, "2/30/2027", noSuchDay},
        {DatePicker::Mode::dateAndTime, "1582-10-10 10:00", noSuchDay},
        {DatePicker::Mode::date, "-3000-12-31", outside},
        {DatePicker::Mode::date, "12/31/3001 BC", outside},
        {DatePicker::Mode::date, "3000-01-02", outside},
        {DatePicker::Mode::dateAndTime, "3000-01-02 00:00", outside},
        {DatePicker::Mode::date, "abc", noDate},
        {DatePicker::Mode::date, "soon", noDate},
        {DatePicker::Mode::date, "", noDate},
        {DatePicker::Mode::date, "3001 BC", noDate},
        {DatePicker::Mode::dateAndTime, "soon", noDate},
        {DatePicker::Mode::dateAndTime, "", noDate},
        {DatePicker::Mode::dateAndTime, "12/16/2026 25:00", noTime},
        {DatePicker::Mode::time, "25:00", noTime},
        {DatePicker::Mode::time, "", noTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        picker->setMode(c.mode);
        show(2460676.5); // 2025 January 1
        const QString before = picker->editor()->text();
        typeIn(c.typed);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(julianDate(picker->date()), 2460676.5);
        EXPECT_EQ(picker->editor()->text(), before);
        QLabel* message = picker->editor()->refusalMessage();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text().toStdString(), c.message);
        EXPECT_EQ(message->font(), picker->editor()->font());
        EXPECT_EQ(message->palette().color(QPalette::WindowText), text);
        EXPECT_EQ(message->palette().color(QPalette::Window), field);
        // Beside the field: on its row, to its left.
        const QRect shown(picker->editor()->mapTo(&window, QPoint(0, 0)), picker->editor()->size());
        EXPECT_NEAR(message->geometry().center().y(), shown.center().y(), 1);
        EXPECT_LT(message->geometry().right(), shown.left());
        EXPECT_GT(message->geometry().right(), shown.left() - 10);
        // Typing again takes the message away.
        QTest::keyClick(picker->editor(), Qt::Key_1);
        EXPECT_EQ(picker->editor()->refusalMessage(), nullptr);
        QTest::keyClick(picker->editor(), Qt::Key_Escape);
    }

    // A step past the end of the span is refused too.
    picker->setMode(DatePicker::Mode::date);
    show(kLatestJulianDate);
    picker->editor()->setCursorPosition(6);
    QTest::keyClick(picker->editor(), Qt::Key_Up);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(julianDate(picker->date()), kLatestJulianDate);
    ASSERT_NE(picker->editor()->refusalMessage(), nullptr);
    EXPECT_EQ(picker->editor()->refusalMessage()->text().toStdString(), outside);

    // The last day itself is taken, held to the end of the span; a date taken takes the message away.
    show(2460676.5 + 0.6); // 2025 January 1, 14:24
    typeIn("1/1/3000");
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(julianDate(picker->date()), kLatestJulianDate, 1e-8);
    EXPECT_EQ(picker->editor()->refusalMessage(), nullptr);

    // Text that is no date, left by the focus, is refused alike.
    show(2460676.5);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    picker->editor()->setFocus();
    ASSERT_TRUE(picker->editor()->hasFocus());
    QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker->editor(), "soon");
    picker->editor()->clearFocus();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(julianDate(picker->date()), 2460676.5);
    ASSERT_NE(picker->editor()->refusalMessage(), nullptr);
    EXPECT_EQ(picker->editor()->refusalMessage()->text().toStdString(), noDate);
}

// A day the field writes is read back as that day. Before AD 100 it is written as the date formatter
// writes the locale's short date: the year whole, with the era where the locale puts it (before the year
// in Japanese), so that AD 27 does not read as 2027; from AD 100 on in four digits. Julian day numbers
// from Meeus' algorithm (chapter 7) on the Julian calendar.
TEST_F(DatePickerTest, ADayWrittenIsReadBack) {
    struct Case {
        double julianDate; // 0h UT
        const char *enUS, *deDE, *jaJP;
    };
    const Case cases[] = {
        {1705425.5, "3/15/44 BC", "15.03.44 v. Chr.", "紀元前44/03/15"},
        {1721422.5, "12/31/1 BC", "31.12.1 v. Chr.", "紀元前1/12/31"},
        {1721423.5, "1/1/1 AD", "01.01.1 n. Chr.", "西暦1/01/01"},
        {1731145.5, "8/15/27 AD", "15.08.27 n. Chr.", "西暦27/08/15"},
        {1757289.5, "3/14/99 AD", "14.03.99 n. Chr.", "西暦99/03/14"},
        {1757582.5, "1/1/0100", "01.01.0100", "0100/01/01"},
        {2299159.5, "10/4/1582", "04.10.1582", "1582/10/04"},
        {625673.5, "1/1/3000 BC", "01.01.3000 v. Chr.", "紀元前3000/01/01"},
    };
    for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
        picker->setLocale(QLocale(locale));
        for (DatePicker::Mode mode : {DatePicker::Mode::date, DatePicker::Mode::dateAndTime}) {
            picker->setMode(mode);
            for (const Case& c : cases) {
                const std::string expected = std::string(locale) == "en_US"   ? c.enUS
                                             : std::string(locale) == "de_DE" ? c.deDE
                                                                              : c.jaJP;
                SCOPED_TRACE(std::string(locale) + " " + expected);
                show(c.julianDate);
                const QString written = picker->editor()->text();
                EXPECT_TRUE(written.startsWith(QString::fromStdString(expected))) << written.toStdString();
                show(2460676.5); // 2025 January 1
                typeIn(written);
                EXPECT_EQ(picker->editor()->refusalMessage(), nullptr);
                EXPECT_EQ(changes, 1);
                EXPECT_NEAR(julianDate(picker->date()), c.julianDate, 1e-8);
                EXPECT_EQ(picker->editor()->text(), written);
            }
        }
    }
    // The year written against its era steps as the year: Up on 44 BC is 43 BC.
    picker->setMode(DatePicker::Mode::date);
    show(1705425.5);
    picker->editor()->setCursorPosition(4); // in "44"
    QTest::keyClick(picker->editor(), Qt::Key_Up);
    EXPECT_EQ(picker->editor()->text().toStdString(), "紀元前43/03/15");
    picker->setLocale(QLocale("en_US"));
}

// Page Up and Page Down move the marked day a month on the calendar the days are written in, as the
// field's month step does; Home and End go to the first and the last day of the month. Meeus (chapter
// 7): -1000 February 29.0 is JD 1355866.5, a day of the Julian calendar's leap year 1001 BC.
TEST_F(DatePickerTest, PageHomeAndEndKeysMoveTheMarkedDay) {
    struct Case {
        const char* what;
        double opened;
        std::vector<Qt::Key> keys;
        double julianDate;
        const char* shown;
    };
    const Case cases[] = {
        {"Julian October 4, a month on and a day",
         2299159.5,
         {Qt::Key_PageDown, Qt::Key_Right},
         2299181.5,
         "11/5/1582"},
        {"Gregorian November 15, a month back", 2299191.5, {Qt::Key_PageUp}, 2299160.5, "10/15/1582"},
        {"Julian September 30, a month on", 2299155.5, {Qt::Key_PageDown}, 2299175.5, "10/30/1582"},
        {"1583 January 31, to February's last day", 2299268.5, {Qt::Key_PageDown}, 2299296.5, "2/28/1583"},
        {"1001 BC January 31, to the Julian February 29",
         1355837.5,
         {Qt::Key_PageDown},
         1355866.5,
         "2/29/1001 BC"},
        {"44 BC March 15, a month back", 1705425.5, {Qt::Key_PageUp}, 1705397.5, "2/15/44 BC"},
        {"October 20, 1582, Home", 2299165.5, {Qt::Key_Home}, 2299156.5, "10/1/1582"},
        {"October 1, 1582, End", 2299156.5, {Qt::Key_End}, 2299176.5, "10/31/1582"},
        {"1001 BC February 1, End", 1355838.5, {Qt::Key_End}, 1355866.5, "2/29/1001 BC"},
        {"AD 2999 December 15, a month on: held to the last day",
         2816770.5,
         {Qt::Key_PageDown},
         2816787.5,
         "1/1/3000"},
        {"AD 3000 January 1, End: the month's last day that can be chosen",
         2816787.5,
         {Qt::Key_End},
         2816787.5,
         "1/1/3000"},
        {"3000 BC January 15, a month back: held to the first day",
         625687.5,
         {Qt::Key_PageUp},
         625673.5,
         "1/1/3000 BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.opened);
        picker->calendarButton()->click();
        MonthCalendar* calendar = picker->calendar();
        ASSERT_NE(calendar, nullptr);
        for (Qt::Key key : c.keys)
            QTest::keyClick(calendar->grid(), key);
        QTest::keyClick(calendar->grid(), Qt::Key_Return);
        EXPECT_EQ(picker->calendar(), nullptr);
        EXPECT_NEAR(julianDate(picker->date()), c.julianDate, 1e-8);
        EXPECT_EQ(picker->editor()->text().toStdString(), c.shown);
    }

    // Into the days the reform left out, a month on from 1582 September 10 is where the field's own month
    // step (Up on the month) lands.
    show(2299135.5);
    picker->editor()->setCursorPosition(0);
    QTest::keyClick(picker->editor(), Qt::Key_Up);
    const QString stepped = picker->editor()->text();
    show(2299135.5);
    picker->calendarButton()->click();
    ASSERT_NE(picker->calendar(), nullptr);
    QTest::keyClick(picker->calendar()->grid(), Qt::Key_PageDown);
    QTest::keyClick(picker->calendar()->grid(), Qt::Key_Return);
    EXPECT_EQ(picker->editor()->text(), stepped);
}

// A month before AD 1 is laid out on the Julian calendar too: 1001 BC is one of its leap years, so its
// February has 29 days, the 1st and the 29th on a Wednesday. The year field writes the year of the era
// with the era, in the field's language.
TEST_F(DatePickerTest, TheCalendarLaysOutAMonthBeforeChristWithItsEra) {
    show(1355838.5); // 1001 BC February 1
    picker->calendarButton()->click();
    MonthCalendar* calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    std::vector<int> february;
    for (int d = 1; d <= 29; ++d)
        february.push_back(d);
    EXPECT_EQ(calendar->days(), february);
    EXPECT_EQ(calendar->monthButton()->text(), "February");
    EXPECT_EQ(calendar->yearField()->text(), "1001 BC");
    const QRect first = calendar->dayRect(1), last = calendar->dayRect(29);
    EXPECT_EQ(first.left(), 3 * first.width());
    EXPECT_EQ(last.left(), first.left());
    EXPECT_EQ(last.top(), first.top() + 4 * first.height());
    QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, last.center());
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(julianDate(picker->date()), 1355866.5, 1e-8);
    EXPECT_EQ(picker->editor()->text(), "2/29/1001 BC");

    struct Case {
        const char* locale;
        double opened;
        const char* year;
    };
    const Case cases[] = {
        {"en_US", 1705425.5, "44 BC"},    {"de_DE", 1705425.5, "44 v. Chr."}, {"en_US", 1721117.5, "1 BC"},
        {"en_US", 1721482.5, "1"},        {"en_US", 625673.5, "3000 BC"},     {"en_US", 2816787.5, "3000"},
        {"ja_JP", 1705425.5, "紀元前44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.year);
        picker->setLocale(QLocale(c.locale));
        show(c.opened);
        picker->calendarButton()->click();
        calendar = picker->calendar();
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->yearField()->text().toStdString(), c.year);
        QTest::keyClick(calendar, Qt::Key_Escape);
        // And read back as written, from another year.
        show(2460676.5);
        picker->calendarButton()->click();
        calendar = picker->calendar();
        ASSERT_NE(calendar, nullptr);
        typeYear(*calendar, c.year);
        EXPECT_EQ(calendar->yearField()->text().toStdString(), c.year);
        QTest::keyClick(calendar, Qt::Key_Escape);
    }
    picker->setLocale(QLocale("en_US"));
}

// The days after AD 3000 January 1 are shown dimmed and cannot be chosen: a click on one leaves the
// calendar open and the date as it was; the 1st itself is taken. Nothing lies before 3000 BC January.
TEST_F(DatePickerTest, DaysPastTheSpanCannotBeChosen) {
    show(2816770.5); // AD 2999 December 15
    picker->calendarButton()->click();
    MonthCalendar* calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    calendar->nextButton()->click();
    EXPECT_EQ(calendar->yearField()->text(), "3000");
    EXPECT_FALSE(calendar->nextButton()->isEnabled());
    for (int day : {2, 15, 31}) {
        SCOPED_TRACE(day);
        QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayRect(day).center());
        EXPECT_EQ(picker->calendar(), calendar);
        EXPECT_EQ(changes, 0);
        EXPECT_NEAR(julianDate(picker->date()), 2816770.5, 1e-8);
    }
    QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayRect(1).center());
    EXPECT_EQ(picker->calendar(), nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(julianDate(picker->date()), kLatestJulianDate, 1e-8);

    show(kEarliestJulianDate);
    picker->calendarButton()->click();
    calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->previousButton()->isEnabled());
    QTest::mouseClick(calendar->grid(), Qt::LeftButton, {}, calendar->dayRect(31).center());
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(julianDate(picker->date()), kEarliestJulianDate + 30, 1e-8);
}

// The weekday names above the days read as the days do: at least 4.5:1 against the calendar in the normal
// palette, 3:1 in night vision's reds.
TEST_F(DatePickerTest, TheWeekdayNamesAreAsLegibleAsTheDays) {
    show(2460676.5);
    picker->calendarButton()->click();
    MonthCalendar* calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    const QSize cell = calendar->dayRect(1).size();
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        test::drainMainQueue(); // the palette follows
        const QImage grid = test::grabWidget(calendar->grid());
        test::saveGrab(grid, red ? "month-calendar-redMode" : "month-calendar-regular");
        const double needed = red ? 3.0 : 4.5;
        for (int column = 0; column < 7; ++column) {
            SCOPED_TRACE(column);
            const QRect name(column * cell.width(), 0, cell.width(), cell.height());
            EXPECT_GE(test::textContrast(grid, name), needed);
        }
        // (The days themselves, for comparison.)
        EXPECT_GE(test::textContrast(grid, calendar->dayRect(14)), needed);
    }
    Styles::setUseRedMode(false);
    test::drainMainQueue();
}

// The calendar's header reads as its days do: the month's name, the year field and the arrows to the
// months before and after stand out at least 3:1 from the calendar in both palettes.
TEST_F(DatePickerTest, TheCalendarsHeaderIsAsLegibleAsItsDays) {
    show(2460676.5);
    picker->calendarButton()->click();
    MonthCalendar* calendar = picker->calendar();
    ASSERT_NE(calendar, nullptr);
    const std::pair<const char*, QWidget*> parts[] = {
        {"month name", calendar->monthButton()},
        {"year field", calendar->yearField()},
        {"previous month", calendar->previousButton()},
        {"next month", calendar->nextButton()},
    };
    for (bool red : {false, true}) {
        SCOPED_TRACE(red ? "night vision" : "normal");
        Styles::setUseRedMode(red);
        test::drainMainQueue(); // the palette follows
        const QImage shot = test::grabWidget(calendar);
        test::saveGrab(shot, red ? "month-header-redMode" : "month-header-regular");
        for (const auto& [what, part] : parts) {
            ASSERT_TRUE(part->isVisible() && part->isEnabled()) << what;
            const QRect area(part->mapTo(calendar, QPoint(0, 0)), part->size());
            const double contrast = test::textContrast(shot, area);
            EXPECT_GE(contrast, 3.0) << what;
        }
    }
    Styles::setUseRedMode(false);
    test::drainMainQueue();
}

// The calendar opens under its button, within the screen: from the field's left end where the field is
// no wider than the calendar, ending at the button where it is (a field across a whole page).
TEST_F(DatePickerTest, TheCalendarOpensUnderItsButton) {
    const QRect room = window.screen()->availableGeometry();
    window.move(room.topLeft());
    struct Case {
        const char* what;
        QRect geometry;
    };
    const Case cases[] = {
        {"a field of 220 points", QRect(360, 10, 220, 30)},
        {"a field across the window", QRect(10, 10, 580, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picker->setGeometry(c.geometry);
        show(2460676.5);
        picker->calendarButton()->click();
        MonthCalendar* calendar = picker->calendar();
        ASSERT_NE(calendar, nullptr);
        // Where it was put: its window with the frame the platform draws around it (none on a desktop).
        const QRect shown = calendar->geometry().marginsAdded(calendar->windowHandle()->frameMargins());
        QToolButton* button = picker->calendarButton();
        const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect field(picker->mapToGlobal(QPoint(0, 0)), picker->size());
        EXPECT_EQ(shown.top(), field.bottom() + 1);
        EXPECT_LE(shown.left(), under.center().x());
        EXPECT_GE(shown.right(), under.center().x());
        EXPECT_TRUE(room.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        if (shown.width() >= field.width())
            EXPECT_EQ(shown.left(), field.left());
        else
            EXPECT_EQ(shown.left() + calendar->width() - 1, under.right());
        QTest::keyClick(calendar, Qt::Key_Escape);
    }
}
