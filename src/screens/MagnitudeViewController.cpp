#include "screens/MagnitudeViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/Astronomy.h"
#include "astro/BrightnessCalculator.h"
#include "astro/LimitingMagnitude.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "sky/SkyViewState.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

std::string format(const char* pattern, double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, x);
    return buffer;
}

Vec3d observerAt(const std::shared_ptr<Location>& location, double t) {
    return location ? observerPositionAtTime(*location, t) : Vec3d();
}

} // namespace

void MagnitudeViewController::addRows(PanelLayout& layout) {
    titleLabel = layout.addTitle("Brightness");
    std::tie(std::ignore, apparentMagnitudeValue) = layout.addRow("Apparent Magnitude");
    std::tie(std::ignore, absoluteMagnitudeValue) = layout.addRow("Absolute Magnitude");
    std::tie(illuminatedFractionRow, illuminatedFractionValue) = layout.addRow("Illuminated Fraction");
    std::tie(bvColorRow, bvColorValue) = layout.addRow("B-V Color");
    std::tie(slopeFactorRow, slopeFactorValue) = layout.addRow("n");
}

void MagnitudeViewController::update(double t, const std::shared_ptr<Location>& location) {
    view();
    if (!object) return;
    const Vec3d observer = observerAt(location, t);

    apparentMagnitudeValue->setText(signedMagnitudeString(object->apparentMagnitudeFrom(observer)));
    absoluteMagnitudeValue->setText(signedMagnitudeString(object->absoluteMagnitude()));

    const double fraction = location ? object->illuminatedFractionAtTime(t, *location) : std::nan("");
    if (!std::isnan(fraction))
        illuminatedFractionValue->setText(format("%0.2lf%%", 100 * fraction));
    else
        illuminatedFractionRow->hide();

    if (auto bv = object->bv())
        bvColorValue->setText(format("%+0.2f", *bv));
    else
        bvColorRow->hide();

    auto moving = std::dynamic_pointer_cast<MovingObject>(object);
    const double slope = moving && moving->brightnessCalculator()
                             ? moving->brightnessCalculator()->slopeFactor()
                             : std::nan("");
    if (!std::isnan(slope))
        slopeFactorValue->setText(format("%+0.2f", slope));
    else
        PanelLayout::removeRow(slopeFactorRow);
}

void MagnitudeDetailsViewController::loadView() {
    tableView_ = new ui::TableView(ui::TableView::Style::grouped);
    delegate_.attach(*tableView_);
    setView(tableView_);
}

void MagnitudeDetailsViewController::viewDidLoad() {
    addBackground(view());
    addCloseButton(shared_from_this());
}

void MagnitudeDetailsViewController::viewWillAppear(bool) {
    rebuild();
}

void MagnitudeDetailsViewController::rebuild() {
    view();
    setTitle(localizedString("Magnitude"));
    delegate_.sections.clear();
    if (!object) {
        tableView_->reloadData();
        return;
    }
    const double t = SkyViewState::upToDateJulianDate();
    auto location = Location::current();
    const Vec3d observer = observerAt(location, t);
    const Vec3d p = object->positionAtTime(t);

    ObjectDetailsDelegate::Section section;
    if (auto model = object->brightnessCalculator())
        section.entries = model->detailEntries(*object, observer, t);

    auto row = [](std::string title, std::string value) {
        ObjectDetailsDelegate::Entry e;
        e.title = std::move(title);
        e.subTitle = std::move(value);
        return e;
    };
    if (location) {
        const Vec2d horizontal = location->horizontalCoordinates(p - observer, t);
        const double limit =
            limitingMagnitudeAtSkyPosition(*location, t, horizontal[0], horizontal[1], 25, 60);
        section.entries.push_back(row(localizedString("Limiting Magnitude"), fixedDecimalString(2, limit)));
        section.entries.push_back(
            row(localizedString("Visibility"),
                fixedDecimalString(2, Astronomy::visibilityWithCelestialObject(*object, *location, t))));
    }
    if (object->data && object->data->bv)
        section.entries.push_back(
            row(localizedString("B-V Color"), fixedDecimalString(2, *object->data->bv)));
    if (auto radii = object->radii()) {
        const double r = std::max({(*radii)[0], (*radii)[1], (*radii)[2]});
        const double distance = (p - observer).length();
        if (r > 0 && r < distance)
            section.entries.push_back(row(localizedString("Angular diameter"),
                                          angleString(2 * std::asin(r / distance), 3).value_or("")));
    }
    delegate_.sections.push_back(std::move(section));
    tableView_->reloadData();
}

} // namespace orvella
