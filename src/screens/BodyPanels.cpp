#include "screens/BodyPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/Rotator.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/NumberFormatter.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

// ---- properties ----

void PropertiesViewController::addRows(PanelLayout& layout) {
    std::tie(meanRadiusRow, meanRadiusValue) = layout.addRow("Mean radius");
    std::tie(equatorialRadiusRow, equatorialRadiusValue) = layout.addRow("Equatorial radius");
    std::tie(polarRadiusRow, polarRadiusValue) = layout.addRow("Polar radius");
    std::tie(flatteningRow, flatteningValue) = layout.addRow("Flattening");
    std::tie(dimensionsRow, dimensionsValue) = layout.addRow("Dimensions");
    std::tie(std::ignore, angularDiameterValue) = layout.addRow("Angular diameter");
    std::tie(massRow, massValue) = layout.addRow("Mass");
}

void PropertiesViewController::update(double t, const std::shared_ptr<Location>& location) {
    view();
    if (!object) return;
    const NumberFormatter lengths = NumberFormatter::withSignificantDigits(5);
    const MyNumberFormatter masses(NumberFormatter::withSignificantDigits(5));
    const auto radii = object->radii();
    if (radii) {
        const double x = (*radii)[0], y = (*radii)[1], z = (*radii)[2];
        if (y != x) {
            dimensionsValue->setText(DescribeUnits::dimensions(lengths, x, y, z));
            for (QWidget* row : {meanRadiusRow, equatorialRadiusRow, polarRadiusRow, flatteningRow})
                row->hide();
        } else if (z != x) {
            meanRadiusValue->setText(DescribeUnits::distanceDetailed((z + x) / 2, lengths));
            equatorialRadiusValue->setText(DescribeUnits::distanceDetailed((x + y) / 2, lengths));
            polarRadiusValue->setText(DescribeUnits::distanceDetailed(z, lengths));
            char flattening[32];
            std::snprintf(flattening, sizeof flattening, "%.4f", (x - z) / x);
            flatteningValue->setText(flattening);
            dimensionsRow->hide();
        } else {
            meanRadiusValue->setText(DescribeUnits::distanceDetailed((z + x) / 2, lengths));
            for (QWidget* row : {dimensionsRow, equatorialRadiusRow, polarRadiusRow, flatteningRow})
                row->hide();
        }
    }

    const Vec3d observer = location ? observerPositionAtTime(*location, t) : Vec3d();
    const double distance = (object->positionAtTime(t) - observer).length();
    const double r = radii ? ((*radii)[2] + (*radii)[0]) / 2 : 0;
    // An observer inside the body sees no diameter.
    angularDiameterValue->setText(r < distance ? angleString(2 * std::asin(r / distance), 4).value_or("")
                                               : "");

    if (object->data && object->data->mass_kg)
        massValue->setText(
            DescribeUnits::mass(*object->data->mass_kg * 1.6743771735508686e-25, masses, std::nullopt)
                .stringWithSuperscripts());
    else
        massRow->hide();
}

// ---- rotation ----

void RotationViewController::addRows(PanelLayout& layout) {
    std::tie(std::ignore, sideralDayValue) = layout.addRow("Sidereal day");
    std::tie(std::ignore, axialTiltValue) = layout.addRow("Axial Tilt");
}

void RotationViewController::update(double t, const std::shared_ptr<Location>&) {
    view();
    if (!object) return;
    auto rotator = object->rotator();
    if (!rotator) return;
    const double period = rotator->rotationPeriod();
    sideralDayValue->setText(std::isnan(period) ? "?" : durationString(period));
    if (rotator->axisIsKnown()) {
        const Vec3d axis = rotator->axisAtTime(t);
        const double tilt = std::acos(std::clamp(axis.dot(eclipticPole()), -1.0, 1.0));
        axialTiltValue->setText(angleString(tilt, 6).value_or("?"));
    } else {
        axialTiltValue->setText("?");
    }
}

// ---- discovery ----

void DiscoveryViewController::addRows(PanelLayout& layout) {
    titleLabel = layout.addTitle("Discovery");
    std::tie(std::ignore, discoveryDateLabel) = layout.addRow("Date");
    std::tie(std::ignore, discovererLabel) = layout.addRow("Discovered by");
}

void DiscoveryViewController::update(double, const std::shared_ptr<Location>&) {
    localize();
    auto date = object ? object->discoveryDateString() : std::nullopt;
    if (!date) {
        view()->hide();
        return;
    }
    titleLabel->setText(localizedString("Discovery"));
    discoveryDateLabel->setText(*date);
    std::string names;
    if (object->discoverers)
        for (const auto& name : *object->discoverers)
            names += (names.empty() ? "" : "\n") + name;
    discovererLabel->setText(trimmed(names));
}

} // namespace orvella
