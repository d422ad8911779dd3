#include <cmath>
#include <memory>
#include <set>

#include "AlmanacTestSupport.h"
#include "events/MoonPhaseScheduler.h"
#include "foundation/Time.h"
#include "screens/MoonPhaseTableViewCell.h"
#include "screens/MoonPhaseViewController.h"
#include "sky/SkyViewState.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::almanac_test;

namespace {

constexpr double kMinute = 1.0 / 1440;

class FixedSkyView : public SkyViewState {
public:
    double jd = 0;
    double julianDate() const override { return jd; }
    Vec3d cameraPosition() const override { return {}; }
    MapMode mapMode() const override { return MapMode::planetarium; }
    bool isAboveHorizon(const Vec3d&) const override { return true; }
};

struct LunarCalendar : SkyScreenTest {
    std::shared_ptr<FixedSkyView> sky = std::make_shared<FixedSkyView>();
    std::shared_ptr<SkyViewState> savedSky = SkyViewState::shared();
    void SetUp() override {
        SkyScreenTest::SetUp();
        placeObserver(38.9, -77.0);
        SkyViewState::setShared(sky);
    }
    void TearDown() override {
        SkyViewState::setShared(savedSky);
        SkyScreenTest::TearDown();
    }
    std::shared_ptr<MoonPhaseViewController> show() {
        auto screen = std::make_shared<MoonPhaseViewController>();
        screen->view()->resize(400, 2000);
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        return screen;
    }
};

} // namespace

// USNO phases of the Moon, 2025 January and February (UT): first quarter Jan 6 23:56, full Jan 13 22:27,
// last quarter Jan 21 20:31, new Jan 29 12:36, first quarter Feb 5 08:02, full Feb 12 13:53, last
// quarter Feb 20 17:32, new Feb 28 00:45.
TEST_F(LunarCalendar, PhasesOfAPublishedMonth) {
    sky->jd = julianDateUTC(2025, 1, 10);
    auto screen = show();
    ASSERT_EQ(screen->phases.size(), 20u);
    struct Published {
        PhaseType type;
        double t;
        const char *name, *date;
    };
    const Published published[] = {
        {PhaseType::firstQuarter, julianDateUTC(2025, 1, 6, 23, 56), "First Quarter", "Jan 6, 2025"},
        {PhaseType::full, julianDateUTC(2025, 1, 13, 22, 27), "Full Moon", "Jan 13, 2025"},
        {PhaseType::lastQuarter, julianDateUTC(2025, 1, 21, 20, 31), "Last Quarter", "Jan 21, 2025"},
        {PhaseType::newMoon, julianDateUTC(2025, 1, 29, 12, 36), "New Moon", "Jan 29, 2025"},
        {PhaseType::firstQuarter, julianDateUTC(2025, 2, 5, 8, 2), "First Quarter", "Feb 5, 2025"},
        {PhaseType::full, julianDateUTC(2025, 2, 12, 13, 53), "Full Moon", "Feb 12, 2025"},
        {PhaseType::lastQuarter, julianDateUTC(2025, 2, 20, 17, 32), "Last Quarter", "Feb 20, 2025"},
        {PhaseType::newMoon, julianDateUTC(2025, 2, 28, 0, 45), "New Moon", "Feb 28, 2025"},
    };
    for (std::size_t i = 0; i < std::size(published); ++i) {
        const auto& phase = screen->phases[i];
        EXPECT_EQ(phase.type, published[i].type) << i;
        EXPECT_NEAR(phase.t, published[i].t, 2 * kMinute) << i;
        std::unique_ptr<ui::TableCell> made(screen->cellForRow(*screen->tableView, {0, int(i)}));
        auto* cell = dynamic_cast<MoonPhaseTableViewCell*>(made.get());
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->phaseNameLabel->text(), published[i].name);
        EXPECT_EQ(cell->phaseDateLabel->text(), published[i].date);
        // The time within two minutes of the published one.
        auto f = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
        std::set<std::string> accepted;
        for (int m = -2; m <= 2; ++m)
            accepted.insert(f->stringFromJulianDate(published[i].t + m * kMinute));
        EXPECT_TRUE(accepted.count(cell->phaseTimeLabel->text())) << i << " " << cell->phaseTimeLabel->text();
    }
    // Twenty phases in a row, a week or so apart, about five lunations.
    for (std::size_t i = 1; i < screen->phases.size(); ++i) {
        EXPECT_EQ(int(screen->phases[i].type), (int(screen->phases[i - 1].type) + 1) % 4);
        EXPECT_NEAR(screen->phases[i].t - screen->phases[i - 1].t, 7.38, 1.2);
    }
    saveGrab(screen->view(), "lunar-calendar-2025-01");
}

// The lunar calendar and the moon-phase notification give a phase the same minute: the same instant,
// written by the same rule (the notification's "... at 5:42 AM." and the calendar's row alike).
TEST_F(LunarCalendar, RowsAndNotificationsGiveAPhaseTheSameMinute) {
    sky->jd = julianDateUTC(2026, 11, 20);
    auto screen = show();
    ASSERT_EQ(screen->phases.size(), 20u);
    const auto notified =
        MoonPhaseScheduler::phases("moon.phase", screen->phases.front().t - 8, screen->phases.back().t + 8);
    for (std::size_t i = 0; i < screen->phases.size(); ++i) {
        SCOPED_TRACE(i);
        const PrincipalPhase& row = screen->phases[i];
        std::shared_ptr<Phase> same;
        for (const auto& phase : notified)
            if (std::fabs(phase->t - row.t) < 1) same = phase;
        ASSERT_TRUE(same);
        EXPECT_EQ(same->type, row.type);
        EXPECT_EQ(same->t, row.t);
        std::unique_ptr<ui::TableCell> made(screen->cellForRow(*screen->tableView, {0, int(i)}));
        auto* cell = dynamic_cast<MoonPhaseTableViewCell*>(made.get());
        ASSERT_TRUE(cell);
        const std::string time = cell->phaseTimeLabel->text();
        ASSERT_FALSE(time.empty());
        EXPECT_NE(same->body().find(" at " + time + "."), std::string::npos) << same->body() << " / " << time;
    }
}

// Sky dates whose nearest phase to half a week before lies 2.5 to 3.7 days before that moment: the
// list begins with that phase, as the notifications of the same sky date do (their window opens a week
// back), and gives every phase the same instant. Phases: USNO for 2025 and the new moon of 2026
// December 9; the others from the Swiss Ephemeris (see the scheduler's tests), to the minute.
TEST_F(LunarCalendar, FirstRowIsThePhaseNearestToHalfAWeekBefore) {
    const struct {
        double sky;
        PhaseType type;
        double phase;
        const char* date;
    } cases[] = {
        {julianDateUTC(2025, 2, 5), PhaseType::newMoon, julianDateUTC(2025, 1, 29, 12, 36), "Jan 29, 2025"},
        {julianDateUTC(2026, 11, 30, 19, 41), PhaseType::full, julianDateUTC(2026, 11, 24, 14, 54),
         "Nov 24, 2026"},
        {julianDateUTC(2026, 12, 15, 12), PhaseType::newMoon, julianDateUTC(2026, 12, 9, 0, 52),
         "Dec 9, 2026"},
        {julianDateUTC(2027, 1, 6), PhaseType::lastQuarter, julianDateUTC(2026, 12, 30, 18, 59),
         "Dec 30, 2026"},
        {julianDateUTC(2027, 1, 22, 6), PhaseType::firstQuarter, julianDateUTC(2027, 1, 15, 20, 35),
         "Jan 15, 2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const double before = c.sky - 3.5 - c.phase;
        ASSERT_TRUE(before >= 2.5 && before <= 3.7) << before;
        sky->jd = c.sky;
        auto screen = show();
        ASSERT_EQ(screen->phases.size(), 20u);
        EXPECT_EQ(screen->phases[0].type, c.type);
        EXPECT_NEAR(screen->phases[0].t, c.phase, 1.5 * kMinute);
        EXPECT_EQ(screen->phaseDate(screen->phases[0]), c.date);
        for (std::size_t i = 1; i < screen->phases.size(); ++i)
            EXPECT_EQ(int(screen->phases[i].type), (int(screen->phases[i - 1].type) + 1) % 4) << i;
        const AlertList notified = MoonPhaseScheduler::shared().calculateNotificationsAt(c.sky);
        ASSERT_GE(notified.size(), 11u);
        for (std::size_t i = 0; i < notified.size(); ++i) {
            const auto& phase = dynamic_cast<const Phase&>(*notified[i]);
            EXPECT_EQ(screen->phases[i].type, phase.type) << i;
            EXPECT_EQ(screen->phases[i].t, phase.t) << i;
        }
    }
}

// The new moon of 2024 December 30, 22:27 UT falls in a week that belongs to 2025; the row keeps 2024.
TEST_F(LunarCalendar, LateDecemberKeepsItsYear) {
    sky->jd = julianDateUTC(2025, 1, 2);
    auto screen = show();
    ASSERT_FALSE(screen->phases.empty());
    EXPECT_EQ(screen->phases[0].type, PhaseType::newMoon);
    EXPECT_EQ(screen->phaseDate(screen->phases[0]), "Dec 30, 2024");
}

// The first search starts 3.5 days before the date, so the list may begin up to about a week earlier;
// a far date lists the phases around it; every appearance starts again from the sky's moment.
TEST_F(LunarCalendar, PickerAndAppearance) {
    sky->jd = julianDateUTC(2025, 1, 10);
    auto screen = show();
    const double start = julianDate(screen->datePicker->date());
    EXPECT_NEAR(start, sky->jd, 1.0 / 86400);
    EXPECT_LT(screen->phases[0].t, sky->jd);
    EXPECT_GT(screen->phases[0].t, sky->jd - 7.5);

    const double far = julianDateUTC(1850, 7, 1);
    screen->dateChanged(dateFromJulianDate(far));
    ASSERT_EQ(screen->phases.size(), 20u);
    EXPECT_GT(screen->phases[0].t, far - 7.5);
    EXPECT_LT(screen->phases[0].t, far + 4);
    EXPECT_LT(screen->phases.back().t, far + 150);
    EXPECT_EQ(screen->tableView->numberOfRows(0), 20);

    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    EXPECT_NEAR(screen->phases[0].t, show()->phases[0].t, 1e-9);
    EXPECT_NEAR(julianDate(screen->datePicker->date()), sky->jd, 1.0 / 86400);
    EXPECT_EQ(screen->title(), "Lunar Calendar");
}
