#include <gtest/gtest.h>

#include <memory>

#include "ShellTestSupport.h"
#include "foundation/Time.h"
#include "shell/SkyClock.h"
#include "shell/TimeControlViewController.h"
#include "ui/Button.h"
#include "ui/TimeControlComponentView.h"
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
