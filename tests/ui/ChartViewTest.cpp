// The chart view: default ticks, the layout of the plot and the drawing of a known series.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QPainter>

#include "UiTestSupport.h"
#include "ui/ChartView.h"
#include "ui/QtConversion.h"

using namespace orvella;

namespace {

std::vector<double> positions(const ChartView::Axis& axis) {
    std::vector<double> out;
    for (const auto& t : axis.ticks())
        out.push_back(t.position);
    return out;
}

ChartView::Axis axis(double lo, double hi, double interval) {
    return ChartView::Axis(AttributedString("a"), {lo, hi}, interval);
}

bool isGrey(QRgb p) {
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 235;
}
bool isRed(QRgb p) {
    return qRed(p) - qGreen(p) > 60 && qGreen(p) == qBlue(p);
}
// A pixel of the kind within one pixel across the line.
bool near(const QImage& img, QPointF at, bool (*kind)(QRgb)) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int x = int(std::floor(at.x())) + dx, y = int(std::floor(at.y())) + dy;
            if (img.rect().contains(x, y) && kind(img.pixel(x, y))) return true;
        }
    return false;
}

} // namespace

TEST(ChartAxis, DefaultTicksAreTheMultiplesInsideTheRange) {
    struct Case {
        double lo, hi, interval;
        std::vector<double> expected;
    };
    const double pi = std::numbers::pi;
    std::vector<Case> cases{
        {0, 1, 0.5, {0, 0.5, 1}},
        {0.1, 0.9, 0.5, {0.5}},
        {-pi / 2, pi / 2, pi / 4, {-pi / 2, -pi / 4, 0, pi / 4, pi / 2}},
        {0.6, 0.9, 0.5, {}},
        {0, 1, 0, {}},    // no interval
        {0, 1, -0.5, {}}, // a negative interval is refused instead of running forever
        {0, 1, std::nan(""), {}},
    };
    for (const auto& c : cases) {
        auto got = positions(axis(c.lo, c.hi, c.interval));
        ASSERT_EQ(got.size(), c.expected.size()) << c.lo << "..." << c.hi << " by " << c.interval;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-12);
    }
    auto a = axis(0, 1, 0.5);
    EXPECT_EQ(a.ticks().front().label.string(), "9");
}

TEST(ChartAxis, TicksAreKeptUntilANewAxisIsAssigned) {
    auto a = axis(0, 1, 0.5);
    EXPECT_EQ(a.ticks().size(), 3u);
    a.range = {0, 10};
    a.tickInterval = 1;
    EXPECT_EQ(a.ticks().size(), 3u);
    a = axis(0, 10, 1);
    EXPECT_EQ(a.ticks().size(), 11u);
}

class ChartDrawing : public test::WidgetTest {
protected:
    void SetUp() override {
        chart.resize(400, 300);
        chart.setBackgroundColor(QColor(Qt::white));
    }
    ChartView chart;
};

TEST_F(ChartDrawing, KnownSeriesIsDrawnInsideTheExpectedAxes) {
    // An altitude curve over one day, as the rise and set screen draws it.
    TextAttributes titleStyle;
    titleStyle.font = Font::named("Helvetica", 12);
    chart.xAxis = ChartView::Axis(AttributedString("Time", titleStyle), {0, 24}, 6);
    chart.yAxis = ChartView::Axis(AttributedString("Altitude", titleStyle), {-90, 90}, 30);
    ChartView::Series s{QColor(Qt::red), {}};
    for (int h = 0; h <= 24; ++h)
        s.points.push_back(Vec2d(h, 60 * std::sin((h - 6) * std::numbers::pi / 12)));
    chart.series.push_back(s);
    QImage img = test::grabWidget(&chart);
    test::saveGrabsInBothPalettes(&chart, "ChartView");

    // The layout computed independently from the font: one digit of tick room and one line of title
    // beside the plot, padding 16.
    QFontMetricsF fm(toQFont(Font::named("Helvetica", 12)));
    double p = 16, W = 400, H = 300;
    double digitW = fm.horizontalAdvance("9"), lineH = fm.ascent() + fm.descent();
    double L = 3 * p + digitW + lineH, B = 3 * p + lineH + lineH;
    double right = W - p, top = p, bottom = H - B;
    EXPECT_NEAR(chart.mapToView(Vec2d(0, -90)).x(), L, 1e-9);
    EXPECT_NEAR(chart.mapToView(Vec2d(24, 90)).x(), right, 1e-9);
    EXPECT_NEAR(chart.mapToView(Vec2d(0, 90)).y(), top, 1e-9);
    EXPECT_NEAR(chart.mapToView(Vec2d(0, -90)).y(), bottom, 1e-9);

    // The grey frame on its four sides, and the zero line half-way down.
    double midX = (L + right) / 2 + 17, midY = (top + bottom) / 2 + 37;
    EXPECT_TRUE(near(img, {L, midY}, isGrey));
    EXPECT_TRUE(near(img, {right, midY}, isGrey));
    EXPECT_TRUE(near(img, {midX, top}, isGrey));
    EXPECT_TRUE(near(img, {midX, bottom}, isGrey));
    double zeroY = chart.mapToView(Vec2d(0, 0)).y();
    EXPECT_NEAR(zeroY, (top + bottom) / 2, 1e-9);
    EXPECT_TRUE(near(img, {L + 5, zeroY}, isGrey));

    // The series passes through its mapped points: the peak at noon, the low point at midnight.
    EXPECT_TRUE(near(img, chart.mapToView(Vec2d(12, 60)), isRed));
    EXPECT_TRUE(near(img, chart.mapToView(Vec2d(0, -60)), isRed));
    EXPECT_TRUE(near(img, chart.mapToView(Vec2d(6, 0)), isRed));
    // Nothing red outside the plot, nothing drawn in an empty corner of it.
    EXPECT_FALSE(near(img, {right + 6, midY}, isRed));
    EXPECT_EQ(img.pixel(int(right) - 10, int(top) + 10), qRgb(255, 255, 255));

    // The titles: ink around the x title's centre under the plot and the turned y title's at the left.
    auto inkNear = [&](QPointF c, double rx, double ry) {
        for (int y = int(c.y() - ry); y <= int(c.y() + ry); ++y)
            for (int x = int(c.x() - rx); x <= int(c.x() + rx); ++x)
                if (qGray(img.pixel(x, y)) < 100) return true;
        return false;
    };
    EXPECT_TRUE(inkNear({W / 2, H - p - lineH / 2}, 14, lineH / 2));
    EXPECT_TRUE(inkNear({p + lineH / 2, H / 2}, lineH / 2, 25));
    EXPECT_FALSE(inkNear({W / 2, H - p - lineH / 2 - 30}, 14, 3));
}

TEST_F(ChartDrawing, DefaultChartAndDegenerateSeries) {
    QImage empty = test::grabWidget(&chart);
    test::saveGrabsInBothPalettes(&chart, "ChartView-default");
    // With the default axes the zero line lies on the frame's bottom edge.
    EXPECT_EQ(chart.mapToView(Vec2d(0, 0)).y(), chart.mapToView(Vec2d(0, chart.yAxis.range.lowerBound)).y());
    // A series of one point draws nothing.
    chart.series.push_back({QColor(Qt::red), {Vec2d(0.5, 0.5)}});
    EXPECT_EQ(test::grabWidget(&chart), empty);
    // A y range without 0 puts the zero line outside the frame.
    chart.yAxis = ChartView::Axis(AttributedString("y"), {10, 20}, 5);
    double zeroY = chart.mapToView(Vec2d(0, 0)).y();
    EXPECT_GT(zeroY, chart.mapToView(Vec2d(0, 10)).y());
}
