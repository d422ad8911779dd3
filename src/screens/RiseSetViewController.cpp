#include "screens/RiseSetViewController.h"

#include <cmath>
#include <numbers>

#include <QVBoxLayout>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/ZoneNote.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "sky/SkyViewState.h"
#include "ui/ChartView.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace orvella {

std::pair<double, double> calendarDayAround(double t) {
    const Date date = dateFromJulianDate(t);
    return {julianDate(startOfDay(date)), julianDate(startOfNextDay(date))};
}

// ---- panel ----

void RiseSetViewController::addRows(PanelLayout& layout) {
    std::tie(std::ignore, riseLabel) = layout.addRow("Rise");
    std::tie(std::ignore, transitLabel) = layout.addRow("Transit");
    std::tie(std::ignore, setLabel) = layout.addRow("Set");
}

void RiseSetViewController::update(double t, const std::shared_ptr<Location>& location) {
    view();
    if (!object || !location) return;
    const auto [start, end] = calendarDayAround(t);
    auto text = [&](double jd) {
        return jd == kNoDate ? std::string("-")
                             : withZoneNote(shortTimeFormatter().stringFromJulianDate(jd), *location, jd);
    };
    riseLabel->setText(text(object->almanacRiseTimeAtLocation(*location, start, end)));
    transitLabel->setText(text(object->transitTimeAtLocation(*location, start, end)));
    setLabel->setText(text(object->almanacSetTimeAtLocation(*location, start, end)));
}

// ---- details page ----

void RiseSetDetailsViewController::loadView() {
    auto* root = new ui::View;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    tableView_ = new ui::TableView(ui::TableView::Style::grouped);
    delegate_.attach(*tableView_);
    // The three rows are shown whole; the chart takes the rest of the page.
    tableView_->setSizedToContent(true);
    column->addWidget(tableView_);
    chartView_ = new ChartView;
    chartView_->setMinimumHeight(220);
    column->addWidget(chartView_, 1);
    setView(root);
}

void RiseSetDetailsViewController::viewDidLoad() {
    addBackground(view());
    addCloseButton(shared_from_this());
}

void RiseSetDetailsViewController::viewWillAppear(bool) {
    updateTable();
}

void RiseSetDetailsViewController::updateTable() {
    view();
    setTitle(localizedString("Rise") + " / " + localizedString("Set"));
    delegate_.sections.clear();
    auto location = Location::current();
    if (object && location) {
        const auto [start, end] = calendarDayAround(SkyViewState::upToDateJulianDate());
        auto row = [&](std::string title, double jd) {
            ObjectDetailsDelegate::Entry e;
            e.title = std::move(title);
            e.subTitle = jd == kNoDate
                             ? std::string("-")
                             : withZoneNote(mediumDateFormatter()->stringFromJulianDate(jd), *location, jd);
            return e;
        };
        delegate_.sections.push_back(
            {std::nullopt,
             {row(localizedString("Rise"), object->almanacRiseTimeAtLocation(*location, start, end)),
              row(localizedString("Transit"), object->transitTimeAtLocation(*location, start, end)),
              row(localizedString("Set"), object->almanacSetTimeAtLocation(*location, start, end))}});
    }
    tableView_->reloadData();
    updateChart();
}

double RiseSetDetailsViewController::chartStart(double t) {
    const double noon = calendarDayAround(t).first + 0.5;
    return t < noon ? noon - 1 : noon;
}

void RiseSetDetailsViewController::updateChart() {
    view();
    auto location = Location::current();
    if (!object || !location) return;
    const double s = chartStart(SkyViewState::currentJulianDate());
    ChartView::Series series;
    series.color = QColor(Qt::red);
    for (int i = 0;; ++i) {
        const double u = s + i * (1.0 / 144);
        if (u >= s + 1 + 0.003472222222222222) break;
        const Vec3d observer = observerPositionAtTime(*location, u);
        const Vec3d h = location->horizonMatrixAtTime(u) * (object->positionAtTime(u) - observer);
        series.points.emplace_back(u, std::atan2(h[2], std::sqrt(h[0] * h[0] + h[1] * h[1])));
    }
    chartView_->series = {std::move(series)};
    TextAttributes caption;
    caption.font = Font::system(18);
    caption.foregroundColor = Color::fromRGBA(0.5, 0.5, 0.5);
    // The axis captions are shown as they stand.
    chartView_->xAxis = ChartView::Axis(AttributedString("Time", caption), {s, s + 1}, 0.25);
    const double half = std::numbers::pi / 2;
    chartView_->yAxis =
        ChartView::Axis(AttributedString("Altitude", caption), {-half, half}, std::numbers::pi / 4);
    chartView_->update();
}

} // namespace orvella
