#include "screens/PositionDetailsViewController.h"

#include <cmath>
#include <numbers>

#include "astro/Astronomy.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "platform/Timer.h"
#include "sky/SkyViewState.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/TableView.h"

namespace orvella {

namespace {

ObjectDetailsDelegate::Entry row(std::string title, std::string value) {
    ObjectDetailsDelegate::Entry e;
    e.title = std::move(title);
    e.subTitle = std::move(value);
    return e;
}

// Longitude in [0, 2 pi) and latitude, each with 8 significant digits, joined by two blanks.
std::string sphericalText(const Vec3d& v) {
    const double turn = 2 * std::numbers::pi;
    double longitude = std::atan2(v[1], v[0]);
    longitude -= turn * std::floor(longitude / turn);
    const double latitude = std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
    return angleString(longitude, 8).value_or("") + "  " + angleString(latitude, 8).value_or("");
}

} // namespace

PositionDetailsViewController::~PositionDetailsViewController() {
    if (timer_) timer_->invalidate();
}

std::vector<ObjectDetailsDelegate::Entry>
PositionDetailsViewController::rows(const Vec3d& d, const Location& location, double t) {
    std::vector<ObjectDetailsDelegate::Entry> out;
    out.push_back(row(localizedString("Equatorial"),
                      raString(std::atan2(d[1], d[0])) + "  " +
                          decString(std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1])))));
    const Vec2d horizontal = location.horizontalCoordinates(d, t);
    out.push_back(
        row(localizedString("Altazimuthal"), angleString(horizontal[0], 8).value_or("") + "  (" +
                                                 compassPointName(horizontal[0], true).value_or("?") + ")  " +
                                                 angleString(horizontal[1], 8).value_or("")));
    out.push_back(row(localizedString("Ecliptic"), sphericalText(equatorialToEcliptic() * d)));
    // The galactic axes are the columns of the galactic matrix: components along them.
    const Mat4d& g = galacticMatrix();
    Vec3d galactic;
    for (int axis = 0; axis < 3; ++axis)
        galactic[axis] = g.at(0, axis) * d[0] + g.at(1, axis) * d[1] + g.at(2, axis) * d[2];
    out.push_back(row(localizedString("Galactic"), sphericalText(galactic)));
    out.push_back(row(localizedString("Distance"), DescribeUnits::distance(d.length(), 8)));
    return out;
}

void PositionDetailsViewController::loadView() {
    tableView_ = new ui::TableView(ui::TableView::Style::grouped);
    delegate_.attach(*tableView_);
    setView(tableView_);
}

void PositionDetailsViewController::viewDidLoad() {
    addBackground(view());
    addCloseButton(shared_from_this());
}

void PositionDetailsViewController::viewWillAppear(bool) {
    update();
    if (timer_) timer_->invalidate();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    timer_ = Timer::scheduled(1.0, true, [weak](Timer&) {
        if (auto self = std::dynamic_pointer_cast<PositionDetailsViewController>(weak.lock())) self->update();
    });
}

void PositionDetailsViewController::viewWillDisappear(bool) {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void PositionDetailsViewController::update() {
    view();
    setTitle(localizedString("Coordinates"));
    delegate_.sections.clear();
    auto location = Location::current();
    if (object && location) {
        // The sky's moment, as on the details screen this page is opened from: the clock while the sky
        // runs at now, the chosen moment otherwise (frames stop while a page covers the sky, so the sky
        // view's date is brought up to date first).
        const double t = SkyViewState::upToDateJulianDate();
        const Vec3d observer = observerPositionAtTime(*location, t);
        delegate_.sections.push_back(
            {std::nullopt, rows(object->positionAtTime(t) - observer, *location, t)});
    }
    tableView_->reloadData();
}

} // namespace orvella
