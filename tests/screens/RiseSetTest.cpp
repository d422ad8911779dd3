// Rise, transit and set on 2000-01-01 at Greenwich (device time zone UTC): the panel for stars of the
// built-in catalogue, the page and its altitude chart for Mars.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <numbers>

#include "ScopedTimeZone.h"
#include "ScreensTestSupport.h"
#include "foundation/Time.h"
#include "screens/RiseSetViewController.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/ChartView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/TableCell.h"
#include "ui/kit/TableView.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = std::numbers::pi / 180;

StarPtr star(const std::string& name) {
    for (const auto& s : Star::searchWithString(name))
        if (s->name() == name) return s;
    return nullptr;
}

MovingObjectPtr planet(const std::string& name) {
    for (const auto& p : MovingObject::planets())
        if (p->name() == name) return p;
    return nullptr;
}

// Minutes after midnight of the time in a text ending in "h:mm AM" or "h:mm:ss PM".
int minutes(const std::string& text) {
    // The clock is the last word holding a colon.
    const auto colon = text.find(':', text.rfind(", ") == std::string::npos ? 0 : text.rfind(", "));
    const auto start = text.rfind(' ', colon);
    const std::string clock = text.substr(start == std::string::npos ? 0 : start + 1);
    int hours = std::stoi(clock) % 12;
    const int mins = std::stoi(clock.substr(clock.find(':') + 1, 2));
    if (text.find("PM") != std::string::npos) hours += 12;
    return hours * 60 + mins;
}

class RiseSet : public SolarSystemScreenTest {
protected:
    std::shared_ptr<RiseSetViewController> panelFor(std::shared_ptr<CelestialObject> object) {
        auto panel = std::make_shared<RiseSetViewController>();
        panel->object = std::move(object);
        panel->view()->resize(320, 120);
        panel->beginAppearanceTransition(true, false);
        panel->endAppearanceTransition();
        return panel;
    }
    std::shared_ptr<RiseSetDetailsViewController> pageFor(MovingObjectPtr object) {
        auto page = std::make_shared<RiseSetDetailsViewController>();
        page->object = std::move(object);
        page->view()->resize(360, 560);
        page->beginAppearanceTransition(true, false);
        page->endAppearanceTransition();
        return page;
    }
};

} // namespace

// Sirius (RA 6h 45m 08.9s, Dec -16 42' 58") from Greenwich (51.4769 N) on 2000-01-01: transit at
// 00:05.3 UT (sidereal time 6h 39m 52s at 0h). With the centre at -34' (refraction at the horizon) the
// semi-arc is 4h 34.7m: it sets at 04:39.9 and rises at 19:26.6; with the bare geometric horizon it would
// set at 04:35.9 and rise at 19:30.7, four minutes away, outside the minute the screen shows.
TEST_F(RiseSet, SiriusPanel) {
    auto panel = panelFor(star("Sirius"));
    EXPECT_NEAR(minutes(panel->transitLabel->text()), 5.3, 1) << panel->transitLabel->text();
    EXPECT_NEAR(minutes(panel->setLabel->text()), 4 * 60 + 39.9, 1.5) << panel->setLabel->text();
    EXPECT_NEAR(minutes(panel->riseLabel->text()), 19 * 60 + 26.6, 1.5) << panel->riseLabel->text();
    saveGrab(panel->view(), "riseset-sirius");
}

// Polaris never sets at Greenwich; Canopus (Dec -52.7) never rises there.
TEST_F(RiseSet, CircumpolarAndNeverRising) {
    auto polaris = panelFor(star("Polaris"));
    EXPECT_EQ(polaris->riseLabel->text(), "-");
    EXPECT_EQ(polaris->setLabel->text(), "-");
    EXPECT_NE(polaris->transitLabel->text(), "-");
    auto canopus = panelFor(star("Canopus"));
    EXPECT_EQ(canopus->riseLabel->text(), "-");
    EXPECT_EQ(canopus->setLabel->text(), "-");
    EXPECT_EQ(canopus->transitLabel->text(), "-");
}

// Mars transits at 15:20 UT (RA 22h 02m); the page and the panel time its rise and set alike (its centre
// at -34').
TEST_F(RiseSet, MarsPageAndPanel) {
    auto page = pageFor(planet("Mars"));
    EXPECT_EQ(page->title(), "Rise / Set");
    const auto& entries = page->delegate().sections.at(0).entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Rise");
    EXPECT_EQ(entries[1].title, "Transit");
    EXPECT_EQ(entries[2].title, "Set");
    EXPECT_NE(entries[1].subTitle->find("2000"), std::string::npos);
    EXPECT_NEAR(minutes(*entries[1].subTitle), 15 * 60 + 20, 2) << *entries[1].subTitle;
    auto panel = panelFor(planet("Mars"));
    EXPECT_EQ(minutes(panel->riseLabel->text()), minutes(*entries[0].subTitle));
    EXPECT_EQ(minutes(panel->setLabel->text()), minutes(*entries[2].subTitle));
    saveGrab(page->view(), "riseset-mars");
}

// The chart: 145 samples every 10 minutes over a day from noon (the sky date is exactly noon UT); Mars
// culminates at 90 - 51.48 - 13.2 = 25.3 degrees around 15:20.
TEST_F(RiseSet, ChartFromNoon) {
    auto page = pageFor(planet("Mars"));
    ChartView* chart = page->chartView();
    ASSERT_EQ(chart->series.size(), 1u);
    const auto& points = chart->series[0].points;
    ASSERT_EQ(points.size(), 145u);
    EXPECT_DOUBLE_EQ(points.front()[0], 2451545.0);
    EXPECT_NEAR(points.back()[0], 2451546.0, 1e-9);
    EXPECT_EQ(chart->series[0].color, QColor(Qt::red));
    const auto highest =
        std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a[1] < b[1]; });
    EXPECT_NEAR((*highest)[1] / kDeg, 25.3, 0.4);
    EXPECT_NEAR(((*highest)[0] - 2451545.0) * 24, 3.33, 0.2);
    EXPECT_DOUBLE_EQ(chart->xAxis.range.lowerBound, 2451545.0);
    EXPECT_DOUBLE_EQ(chart->xAxis.range.upperBound, 2451546.0);
    EXPECT_DOUBLE_EQ(chart->xAxis.tickInterval, 0.25);
    EXPECT_DOUBLE_EQ(chart->yAxis.range.lowerBound, -std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(chart->yAxis.tickInterval, std::numbers::pi / 4);
    EXPECT_EQ(chart->xAxis.label.string(), "Time");
    EXPECT_EQ(chart->yAxis.label.string(), "Altitude");
}

// In the morning the chart runs from yesterday's noon; in the afternoon from today's.
TEST_F(RiseSet, ChartStart) {
    EXPECT_DOUBLE_EQ(RiseSetDetailsViewController::chartStart(2451545.0 - 0.25), 2451544.0);
    EXPECT_DOUBLE_EQ(RiseSetDetailsViewController::chartStart(2451545.0), 2451545.0);
    EXPECT_DOUBLE_EQ(RiseSetDetailsViewController::chartStart(2451545.0 + 0.25), 2451545.0);
    sky->date = 2451545.0 - 0.25;
    auto page = pageFor(planet("Mars"));
    EXPECT_DOUBLE_EQ(page->chartView()->series[0].points.front()[0], 2451544.0);
}

// In a 1920x1080 window the page shows its whole table, the "Set" row too, above the chart, which takes
// the rest of the page.
TEST_F(RiseSet, WholeTableShownInAFullHdWindow) {
    auto page = std::make_shared<RiseSetDetailsViewController>();
    page->object = planet("Mars");
    ui::NavigationController navigation(page);
    navigation.view()->resize(1920, 1080);
    navigation.view()->show();
    navigation.beginAppearanceTransition(true, false); // as the catalogue menu shows it
    navigation.endAppearanceTransition();
    QApplication::processEvents();
    ui::TableView* table = page->tableView();
    std::vector<std::string> shown;
    for (ui::TableCell* cell : table->visibleCells()) {
        const QRect onTable(cell->mapTo(table, QPoint(0, 0)), cell->size());
        if (table->rect().contains(onTable) && cell->isVisible()) shown.push_back(cell->textLabel()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Rise", "Transit", "Set"}));
    const QRect chart(page->chartView()->mapTo(page->view(), QPoint(0, 0)), page->chartView()->size());
    EXPECT_GE(chart.top(), table->mapTo(page->view(), QPoint(0, table->height())).y());
    EXPECT_GT(chart.height(), 500);
    saveGrab(navigation.view(), "riseset-full-hd");
    navigation.view()->hide();
}

// Santiago turns 2027-09-05 00:00 into 01:00: the day runs from 01:00 (04:00 UT) to the next midnight
// (03:00 UT on the 6th), and the Moon, which set at 23:09 the evening before, does not set in it. On
// 2027-04-03 the clocks go from 24:00 back to 23:00: the day runs 25 hours, to 04:00 UT on the 4th.
TEST_F(RiseSet, DaysWhoseMidnightTheClocksSkipOrRepeat) {
    ScopedTimeZone zone("America/Santiago");
    Location::setCurrent(
        std::make_shared<Location>(-33.45 * kDeg, -70.6667 * kDeg, MovingObject::homePlanet()));
    const double hour = 1.0 / 24;
    const double sep5 = 2461653.5; // 2027-09-05 00:00 UT
    auto [start, end] = calendarDayAround(sep5 + 15 * hour);
    EXPECT_NEAR(start, sep5 + 4 * hour, 1e-8);
    EXPECT_NEAR(end, sep5 + 27 * hour, 1e-8);
    sky->date = sep5 + 15 * hour; // noon in Santiago
    auto panel = panelFor(MovingObject::moon());
    EXPECT_EQ(panel->setLabel->text(), "-");
    EXPECT_NE(panel->riseLabel->text(), "-");
    auto page = pageFor(MovingObject::moon());
    const auto& entries = page->delegate().sections.at(0).entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(*entries[2].subTitle, "-");
    EXPECT_NE(entries[0].subTitle->find("Sep 5, 2027"), std::string::npos) << *entries[0].subTitle;

    const double apr3 = 2461498.5; // 2027-04-03 00:00 UT
    std::tie(start, end) = calendarDayAround(apr3 + 15 * hour);
    EXPECT_NEAR(start, apr3 + 3 * hour, 1e-8);
    EXPECT_NEAR(end, apr3 + 28 * hour, 1e-8);
    // The repeated hour belongs to the day: 23:30 the second time (03:30 UT on the 4th).
    std::tie(start, end) = calendarDayAround(apr3 + 27.5 * hour);
    EXPECT_NEAR(start, apr3 + 3 * hour, 1e-8);
}
