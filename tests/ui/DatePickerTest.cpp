// The date picker's calendar, its steps and its refusals, on the calendar every date label is written in:
// Julian before 1582 October 15, Gregorian from then on. Published Julian dates (Meeus, chapter 7): JD
// 2299159.5 is 1582 October 4 (Julian), the day before 2299160.5, October 15 (Gregorian); 1066 October 14
// is JD 2110700.5.

#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "UiTestSupport.h"
#include "foundation/Time.h"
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
    void typeIn(const QString& text) {
        QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(picker->editor(), text);
        QTest::keyClick(picker->editor(), Qt::Key_Return);
    }

    Window window;
    DatePicker* picker = nullptr;
    int changes = 0;
};

void typeYear(MonthCalendar& calendar, const char* year) {
    QTest::keyClick(calendar.yearField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(calendar.yearField(), year);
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
         1, 1538432.5, "1/1/0501 BC"},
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

// A day the calendar does not have, or a date outside 3000 BC to AD 3000, is refused with the reason beside
// the field, in its font and colours; the date stays as it was.
TEST_F(DatePickerTest, ARefusedDateSaysWhy) {
    const QColor text(250, 200, 10), field(20, 30, 40);
    picker->setTextColor(text);
    picker->setFieldColor(field);
    const char* noSuchDay = "No such day on the calendar";
    const char* outside = "Only dates from 3000 BC to AD 3000";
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

    // Text that is no date at all goes back without a word, as before.
    show(2460676.5);
    typeIn("soon");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(picker->editor()->refusalMessage(), nullptr);
}
