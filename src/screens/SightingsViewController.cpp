/*
 * Lists a satellite's visible passes for the next 14 days and opens a SightingViewController for
 * the row the user picks. viewDidLoad starts the search on a shared serial worker queue and posts
 * the result back to the main queue. setAppearances stores the result there and reloads the table.
 * Until then, or when nothing is found, the table shows one placeholder row whose text depends on
 * `searching_`. Rows are drawn with a 24x24 icon chosen by the pass's highest altitude.
 */
#include "screens/SightingsViewController.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "astro/Location.h"
#include "astro/SatellitePasses.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/DispatchQueue.h"
#include "screens/DetailsFormatting.h"
#include "screens/SightingViewController.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/NavigationController.h"

namespace orvella {

namespace {

// The lowest peak altitude a pass must reach to be listed.
constexpr double kMinimumAltitude = 0.3490658503988659; // 20 degrees
constexpr double kGold = 1.0471975511965976;            // 60 degrees
constexpr double kSilver = 0.5235987755982988;          // 30 degrees

// One worker for every list's search; it lives as long as the program.
SerialQueue& passSearchQueue() {
    // Allocated once and never freed, so searches from every list run one after another on the
    // same worker.
    static auto* queue = new SerialQueue("sightings");
    return *queue;
}

} // namespace

SightingsViewController::SightingsViewController(MovingObjectPtr object) : object_(std::move(object)) {}

std::vector<SatelliteAppearance> SightingsViewController::searchPasses(MovingObject& satellite,
                                                                       double start) {
    auto location = Location::current();
    // Returns no passes when there is no location or the satellite has no orbit.
    if (!location || !satellite.orbit) return {};
    return appearancesFrom(start, start + 14, *location, kMinimumAltitude, satellite, *satellite.orbit);
}

std::string SightingsViewController::rowSubtitle(const SatelliteAppearance& pass) {
    const auto& times = shortTimeFormatter();
    // Example: a pass peaking at 45 degrees with brightness -2.5 ends ", 45°, -2.50m" (the degree
    // format comes from wholeDegrees). The sign is always printed and the number is padded to six
    // characters.
    return times.stringFromJulianDate(pass.t_appear) + "-" + times.stringFromJulianDate(pass.t_disappear) +
           ", " + details::wholeDegrees(pass.max_elevation) + ", " +
           details::format("%+6.2fm", pass.max_brightness);
}

std::string SightingsViewController::iconName(double maxElevation) {
    // The thresholds are strict: exactly 60 degrees is silver, and exactly 30 degrees gets the
    // empty icon.
    if (maxElevation > kGold) return "star-circle-gold";
    if (maxElevation > kSilver) return "star-circle-silver";
    return "empty-24x24";
}

QImage SightingsViewController::icon(const std::string& name) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty icon is a fully transparent image, so rows without a star still line up.
    if (name == "empty-24x24") return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Any name other than the gold one is drawn in the silver colour.
    QColor color = name == "star-circle-gold" ? QColor(230, 180, 40) : QColor(190, 190, 200);
    painter.setPen(QPen(color, 2));
    painter.drawEllipse(QRectF(2, 2, 20, 20));
    QPolygonF star;
    // Builds ten vertices alternating between outer radius 8 and inner radius 3.5, starting
    // straight up, to make a five-pointed star centred in the 24x24 image.
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? 3.5 : 8, a = M_PI / 5 * i - M_PI / 2;
        star << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
    }
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(star);
    return image;
}

void SightingsViewController::loadView() {
    tableView_ = new ui::TableView(ui::TableView::Style::plain);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    setView(tableView_);
}

void SightingsViewController::viewDidLoad() {
    addBackground(view());
    setTitle(localizedString("Sightings"));
    if (!object_) return;
    // Set before the search starts so the placeholder row reads "Searching...".
    searching_ = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    MovingObjectPtr satellite = object_;
    // The start time is fixed on the main thread, so the 14-day window begins when the page
    // loaded.
    double start = details::julianDateOfNow();
    passSearchQueue().async([weak, satellite, start] {
        auto passes = searchPasses(*satellite, start);
        mainQueue().async([weak, passes = std::move(passes)]() mutable {
            // If the page has closed by the time the search ends, the result is dropped.
            if (auto self = std::dynamic_pointer_cast<SightingsViewController>(weak.lock()))
                self->setAppearances(std::move(passes));
        });
    });
}

void SightingsViewController::setAppearances(std::vector<SatelliteAppearance> appearances) {
    appearances_ = std::move(appearances);
    searching_ = false;
    if (tableView_) tableView_->reloadData();
}

int SightingsViewController::numberOfRows(ui::TableView&, int) {
    // Always at least one row, so the placeholder has a place while there are no passes.
    return std::max<int>(1, int(appearances_.size()));
}

ui::TableCell* SightingsViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (appearances_.empty()) {
        std::string text = localizedString(searching_ ? "Searching..." : "No viewing opportunities!");
        return TableViewCell::withText(text, std::nullopt, "", table);
    }
    const auto& pass = appearances_.at(size_t(indexPath.row));
    static const auto fullDate =
        DateFormatter::withStyles(DateFormatter::Style::full, DateFormatter::Style::none);
    return TableViewCell::withText(fullDate->stringFromJulianDate(pass.t_appear),
                                   icon(iconName(pass.max_elevation)), rowSubtitle(pass), table);
}

void SightingsViewController::didSelectRow(ui::TableView&, ui::IndexPath indexPath) {
    // Ignores taps on the placeholder row and on any row past the list.
    if (appearances_.empty() || size_t(indexPath.row) >= appearances_.size()) return;
    auto* navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<SightingViewController>();
    page->object = object_;
    page->appearance = appearances_[size_t(indexPath.row)];
    navigation->pushViewController(page, true);
}

} // namespace orvella
