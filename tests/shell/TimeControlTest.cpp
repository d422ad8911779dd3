#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <thread>

#include <QTest>

#include "ScopedTimeZone.h"
#include "ShellTestSupport.h"
#include "astro/Location.h"
#include "foundation/Time.h"
#include "shell/InfoBar.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "sky/MovingObject.h"
#include "ui/Button.h"
#include "ui/TimeControlComponentView.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/Label.h"

using namespace orvella;
using Field = TimeControlViewController::Field;

namespace {

double utc(const char* text) {
    auto d = DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US_POSIX", "UTC")->parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return julianDate(d.value_or(Date{}));
}

std::string utcText(double jd) {
    return DateFormatter::withPattern("yyyy-MM-dd HH:mm", "en_US_POSIX", "UTC")
        ->string(dateFromJulianDate(jd));
}

// Made before any widget member.
struct Application {
    Application() { test::ensureApplication(); }
};

struct Panel {
    Application application;
    std::shared_ptr<PlainSkyClock> clock = std::make_shared<PlainSkyClock>();
    std::shared_ptr<TimeControlViewController> panel;
    MainScreenButton nowButton;
    explicit Panel(const char* zone = "UTC") {
        panel = std::make_shared<TimeControlViewController>(clock);
        panel->timeZone = zone;
        panel->nowButton = &nowButton;
        nowButton.setIsOn(true);
        panel->view();
    }
    std::string label(Field f) const { return panel->labels()[std::size_t(f)]->text(); }
};

} // namespace

TEST(TimeControl, StepsOnTheCalendar) {
    Panel p;
    p.clock->setNowFlag(false);
    p.clock->setJulianDate(utc("2024-01-31 12:00"));
    EXPECT_EQ(p.panel->field(), Field::hour);
    p.panel->selectField(Field::month);
    EXPECT_TRUE(p.panel->containers()[1]->selected());
    EXPECT_FALSE(p.panel->containers()[3]->selected());
    p.panel->stepWithDelta(+1);
    EXPECT_EQ(utcText(p.clock->julianDate()), "2024-02-29 12:00");
    EXPECT_EQ(p.label(Field::month), "Feb");
    EXPECT_EQ(p.label(Field::day), "29 Thu");
    p.panel->selectField(Field::year);
    p.panel->stepWithDelta(+1);
    EXPECT_EQ(utcText(p.clock->julianDate()), "2025-02-28 12:00");
    // The year shown at the year's end is that calendar year.
    p.clock->setJulianDate(utc("2024-12-31 23:59"));
    p.panel->updateGUI();
    EXPECT_EQ(p.label(Field::year), "2024");
    EXPECT_EQ(p.label(Field::minute), "59");
}

TEST(TimeControl, SteppingLeavesTheLockAndLockingStopsTime) {
    Panel p;
    ASSERT_TRUE(p.clock->nowFlag());
    p.panel->selectField(Field::day);
    const double before = julianDateNow();
    p.panel->stepWithDelta(-1);
    EXPECT_FALSE(p.clock->nowFlag());
    EXPECT_FALSE(p.nowButton.isOn());
    EXPECT_NEAR(p.clock->julianDate(), before - 1, 1e-3);

    p.panel->selectField(Field::second);
    p.panel->playForward();
    EXPECT_DOUBLE_EQ(p.clock->deltaTimePerSecond(), 1.0 / 86400);
    EXPECT_TRUE(p.panel->fastForwardButton->active());
    EXPECT_FALSE(p.panel->rewindButton->active());
    // The speed stays when another field is chosen.
    p.panel->selectField(Field::year);
    EXPECT_DOUBLE_EQ(p.clock->deltaTimePerSecond(), 1.0 / 86400);
    p.panel->playBackward();
    EXPECT_DOUBLE_EQ(p.clock->deltaTimePerSecond(), -365.24219);
    EXPECT_TRUE(p.panel->rewindButton->active());

    p.panel->lock();
    EXPECT_TRUE(p.clock->nowFlag());
    EXPECT_TRUE(p.nowButton.isOn());
    EXPECT_EQ(p.clock->deltaTimePerSecond(), 0);
    EXPECT_FALSE(p.panel->fastForwardButton->active());
    EXPECT_FALSE(p.panel->rewindButton->active());
    EXPECT_NE(p.panel->lockButton->title().find("☑"), std::string::npos);

    p.panel->lock();
    p.panel->playForward();
    p.panel->stop();
    EXPECT_EQ(p.clock->deltaTimePerSecond(), 0);
    EXPECT_FALSE(p.clock->nowFlag());
}

TEST(TimeControl, PlaySpeedsPerField) {
    EXPECT_DOUBLE_EQ(TimeControlViewController::playSpeed(Field::year), 365.24219);
    EXPECT_DOUBLE_EQ(TimeControlViewController::playSpeed(Field::month), 30);
    EXPECT_DOUBLE_EQ(TimeControlViewController::playSpeed(Field::day), 1);
    EXPECT_DOUBLE_EQ(TimeControlViewController::playSpeed(Field::hour), 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeControlViewController::playSpeed(Field::minute), 1.0 / 1440);
    EXPECT_FALSE(TimeControlViewController::fieldFromRaw(6).has_value());
    EXPECT_FALSE(TimeControlViewController::fieldFromRaw(-1).has_value());
}

namespace {

// Selects the whole field, types and presses Enter, as a user does.
void typeInto(ui::DatePicker* picker, const char* text) {
    QTest::keyClick(picker->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker->editor(), text);
    QTest::keyClick(picker->editor(), Qt::Key_Return);
}

} // namespace

// The panel's date and time fields take a typed moment in any locale, through the panel's refreshes;
// the sky goes there and leaves the lock.
TEST(TimeControl, TypedDateAndTimeMoveTheSky) {
    struct Case {
        const char* locale;
        const char* time;
        const char* expected;
        const char* hourLabel;
    };
    for (const Case& c : {Case{"en_US", "10:00", "2027-08-02 10:00", "10"},
                          Case{"en_US", "10:00 PM", "2027-08-02 22:00", "22"},
                          Case{"en_GB", "10:00", "2027-08-02 10:00", "10"},
                          Case{"de_DE", "10:00", "2027-08-02 10:00", "10"}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.time);
        Panel p;
        p.panel->view()->setLocale(QLocale(c.locale));
        p.clock->setJulianDate(utc("2026-03-15 14:30"));
        ASSERT_TRUE(p.clock->nowFlag());
        // Half typed, then the panel refreshes (every 0.25 s on screen), then the rest.
        auto* date = p.panel->datePicker->editor();
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, "2027-08");
        p.panel->updateGUI();
        QTest::keyClicks(date, "-02");
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_FALSE(p.clock->nowFlag());
        EXPECT_FALSE(p.nowButton.isOn());
        typeInto(p.panel->timePicker, c.time);
        EXPECT_NEAR(p.clock->julianDate(), utc(c.expected), 1e-8); // a millisecond
        EXPECT_EQ(p.label(Field::year), "2027");
        EXPECT_EQ(p.label(Field::month), "Aug");
        EXPECT_EQ(p.label(Field::hour), c.hourLabel);
        EXPECT_EQ(p.panel->datePicker->editor()->date(), QDate(2027, 8, 2));
        EXPECT_EQ(p.panel->timePicker->editor()->time().toString("HH:mm").toStdString(),
                  std::string(c.expected).substr(11));
    }
}

// Stop on a sky locked to the clock: the lock goes and the sky stays where it is.
TEST(TimeControl, StopLeavesTheLockAndHoldsTheSky) {
    Panel p;
    ASSERT_TRUE(p.clock->nowFlag());
    ASSERT_TRUE(p.nowButton.isOn());
    p.panel->stopButton->click();
    EXPECT_FALSE(p.clock->nowFlag());
    EXPECT_FALSE(p.nowButton.isOn());
    EXPECT_EQ(p.clock->deltaTimePerSecond(), 0);
    EXPECT_NE(p.panel->lockButton->title().find("☐"), std::string::npos);
    const double held = p.clock->julianDate();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(p.clock->julianDate(), held);
}

// A date typed before the Gregorian reform is the day the labels, the info bar and the sky take: the
// Julian calendar's 1066 October 14 (a Saturday, JD 2110700.5) at 01:00; a year before AD 1 shows its
// era in the field, the year label and the info bar alike (ISO year -500 is 501 BC).
TEST(TimeControl, TypedDatesBeforeTheReformAreTheSkysDay) {
    test::ScopedTimeZone zone("UTC");
    if (MovingObject::planets().empty()) MovingObject::loadPlanets();
    const Location greenwich(51.4769 * std::numbers::pi / 180, 0, MovingObject::homePlanet());
    struct Case {
        const char* typed;
        double julianDate;
        const char* field;
        const char* year;
        const char* day;
        const char* infoBar;
    };
    for (const Case& c :
         {Case{"1066-10-14", 2110700.5, "10/14/1066", "1066", "14 Sat", "Oct 14, 1066 AD  1:00"},
          Case{"-500-01-01", 1538432.5, "1/1/501 BC", "0501 BC", "01 Tue", "Jan 1, 0501 BC  1:00"}}) {
        SCOPED_TRACE(c.typed);
        Panel p;
        p.panel->view()->setLocale(QLocale("en_US"));
        p.clock->setNowFlag(false);
        p.clock->setJulianDate(utc("2026-03-15 00:00"));
        p.panel->updateGUI();
        typeInto(p.panel->datePicker, c.typed);
        EXPECT_NEAR(p.clock->julianDate(), c.julianDate, 1e-8);
        typeInto(p.panel->timePicker, "01:00");
        EXPECT_NEAR(p.clock->julianDate(), c.julianDate + 1.0 / 24, 1e-8);
        EXPECT_EQ(p.panel->datePicker->editor()->text().toStdString(), c.field);
        EXPECT_EQ(p.label(Field::year), c.year);
        EXPECT_EQ(p.label(Field::day), c.day);
        EXPECT_EQ(p.label(Field::hour), "01");
        EXPECT_EQ(p.label(Field::minute), "00");
        // The info bar: the date, two blanks, the short time (1:00 AM), maybe the computer's zone. The
        // Julian date holds 01:00 on 1066-10-14 a hair early: shown to the millisecond, it is 1:00.
        const auto bar =
            InfoBar::text(InfoBarMode::time, greenwich, p.clock->julianDate(), Vec3d{1, 0, 0}, 0);
        EXPECT_EQ(bar.value_or("").rfind(c.infoBar, 0), 0u) << bar.value_or("");
    }
}

namespace {

// The Julian date of a local moment given as the Julian date of its 0h UT and the seconds after it.
double julianDateAt(double midnight, int seconds) {
    return julianDate(Date{(midnight - kJulianDateOfReferenceDate) * kSecondsPerDay + seconds});
}

// How far a Julian date's moment lies from the nearest whole second, in seconds.
double offWholeSecond(double julianDate) {
    const double seconds = dateFromJulianDate(julianDate).secondsSinceReferenceDate;
    return std::abs(seconds - std::round(seconds));
}

} // namespace

// A step moves the moment by exactly one unit of its field: a thousand steps of any field from a whole
// second land on the whole second and the labels show it, on the Gregorian calendar (years back across
// the reform) and on the Julian one before 1582 and before AD 1; as many steps back come to the very
// Julian date they started from. A day step keeps the local clock time across the daylight-saving
// changes (Berlin: winter to summer).
TEST(TimeControl, StepsLandOnTheWholeSecond) {
    struct Case {
        const char* zone;
        double midnight; // the Julian date of the start's 0h UT
        int seconds;     // UT seconds after it
        Field field;
        int steps;
        const char* after; // the labels after the steps
    };
    constexpr double march2026 = 2461114.5, october1066 = 2110700.5, january501BC = 1538432.5;
    constexpr int four = 16 * 3600, halfPastNine = 9 * 3600 + 30 * 60, noonish = 12 * 3600 + 34 * 60 + 56;
    const Case cases[] = {
        // 2026 March 15 (a Sunday) 16:00:00.
        {"UTC", march2026, four, Field::year, -1000, "1026 Mar 15 Tue 16 00 00"},
        {"UTC", march2026, four, Field::month, 1000, "2109 Jul 15 Mon 16 00 00"},
        {"UTC", march2026, four, Field::day, 1000, "2028 Dec 09 Sat 16 00 00"},
        {"UTC", march2026, four, Field::hour, 1000, "2026 Apr 26 Sun 08 00 00"},
        {"UTC", march2026, four, Field::minute, -1000, "2026 Mar 14 Sat 23 20 00"},
        {"UTC", march2026, four, Field::second, 1000, "2026 Mar 15 Sun 16 16 40"},
        // 1066 October 14 (Julian calendar, a Saturday) 09:30:00.
        {"UTC", october1066, halfPastNine, Field::year, -1000, "0066 Oct 14 Tue 09 30 00"},
        {"UTC", october1066, halfPastNine, Field::month, 1000, "1150 Feb 14 Tue 09 30 00"},
        {"UTC", october1066, halfPastNine, Field::day, -1000, "1064 Jan 18 Sun 09 30 00"},
        {"UTC", october1066, halfPastNine, Field::hour, -1000, "1066 Sep 02 Sat 17 30 00"},
        {"UTC", october1066, halfPastNine, Field::minute, 1000, "1066 Oct 15 Sun 02 10 00"},
        {"UTC", october1066, halfPastNine, Field::second, -1000, "1066 Oct 14 Sat 09 13 20"},
        // 501 BC January 1 (a Tuesday) 12:34:56.
        {"UTC", january501BC, noonish, Field::year, 1000, "0500 Jan 01 Sat 12 34 56"},
        {"UTC", january501BC, noonish, Field::month, -1000, "0585 BC Sep 01 Mon 12 34 56"},
        {"UTC", january501BC, noonish, Field::day, 1000, "0499 BC Sep 27 Mon 12 34 56"},
        {"UTC", january501BC, noonish, Field::hour, -1000, "0502 BC Nov 20 Tue 20 34 56"},
        {"UTC", january501BC, noonish, Field::minute, 1000, "0501 BC Jan 02 Wed 05 14 56"},
        {"UTC", january501BC, noonish, Field::second, 1000, "0501 BC Jan 01 Tue 12 51 36"},
        // 2026 March 15 16:00 CET; 2023 June 19 is in summer time.
        {"Europe/Berlin", march2026, four - 3600, Field::day, -1000, "2023 Jun 19 Mon 16 00 00"},
    };
    for (const Case& c : cases) {
        const double start = julianDateAt(c.midnight, c.seconds);
        SCOPED_TRACE(std::string(c.zone) + " JD " + std::to_string(start) + " field " +
                     std::to_string(int(c.field)) + " steps " + std::to_string(c.steps));
        Panel p(c.zone);
        p.panel->view()->setLocale(QLocale("en_US"));
        p.clock->setNowFlag(false);
        p.clock->setJulianDate(start);
        p.panel->updateGUI();
        auto labels = [&p] {
            std::string text;
            for (Field f : TimeControlViewController::allFields)
                text += (text.empty() ? "" : " ") + p.label(f);
            return text;
        };
        const std::string before = labels();
        p.panel->selectField(c.field);
        const int delta = c.steps > 0 ? 1 : -1;
        for (int i = 0; i < std::abs(c.steps); ++i)
            p.panel->stepWithDelta(delta);
        EXPECT_LT(offWholeSecond(p.clock->julianDate()), 1e-4);
        EXPECT_EQ(labels(), c.after);
        for (int i = 0; i < std::abs(c.steps); ++i)
            p.panel->stepWithDelta(-delta);
        EXPECT_EQ(p.clock->julianDate(), start);
        EXPECT_EQ(labels(), before);
    }
}
