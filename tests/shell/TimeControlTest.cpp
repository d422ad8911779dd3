#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numbers>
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
    Panel() {
        panel = std::make_shared<TimeControlViewController>(clock);
        panel->timeZone = "UTC";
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
