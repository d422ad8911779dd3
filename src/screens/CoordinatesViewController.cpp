#include "screens/CoordinatesViewController.h"

#include <cmath>
#include <numbers>

#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/NumberFormatter.h"
#include "sky/Constellation.h"
#include "sky/ConstellationID.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

void CoordinatesViewController::addRows(PanelLayout& layout) {
    std::tie(std::ignore, raValue) = layout.addRow("Right Ascension");
    std::tie(std::ignore, decValue) = layout.addRow("Declination");
    std::tie(distanceRow, distanceValue) = layout.addRow("Distance");
    std::tie(std::ignore, azimuthValue) = layout.addRow("Azimuth");
    std::tie(std::ignore, altitudeValue) = layout.addRow("Altitude");
    std::tie(constellationRow, constellationValue) = layout.addRow("Constellation");
}

void CoordinatesViewController::viewWillAppear(bool animated) {
    if (object && !object->distanceIsMeaningful()) PanelLayout::removeRow(distanceRow);
    if (std::dynamic_pointer_cast<Constellation>(object)) PanelLayout::removeRow(constellationRow);
    PanelViewControllerBase::viewWillAppear(animated);
}

double CoordinatesViewController::azimuthFromNorth(double north, double west) {
    const double a = std::atan2(west, north);
    const double turn = 2 * std::numbers::pi;
    return turn * std::floor(a / turn) - a + turn;
}

void CoordinatesViewController::update(double t, const std::shared_ptr<Location>& location) {
    view();
    if (!object) return;
    const Vec3d p = object->positionAtTime(t);
    const Vec3d observer = location ? observerPositionAtTime(*location, t) : Vec3d();
    const bool meaningful = object->distanceIsMeaningful();
    // A direction at infinity is the same from every observer.
    const Vec3d d = meaningful ? p - observer : p;

    raValue->setText(raString(std::atan2(d[1], d[0])));
    decValue->setText(decString(std::atan2(d[2], std::sqrt(d[0] * d[0] + d[1] * d[1]))));
    // Four significant figures in the unit that suits the distance (km near the Earth, AU with km in the
    // solar system, light-years beyond): the Sun reads "0.9833 AU (147.1 million km)", not
    // "147,098,290.35 km".
    if (meaningful) distanceValue->setText(DescribeUnits::distance(d.length(), 4));

    if (location) {
        const Mat3d horizon = location->horizonMatrixAtTime(t);
        const Vec3d h = horizon * d;
        const double altitude = std::atan2(h[2], std::sqrt(h[0] * h[0] + h[1] * h[1]));
        const double azimuth = azimuthFromNorth(h[0], h[1]);
        azimuthValue->setText("(" + compassPointName(azimuth, true).value_or("?") + ") " +
                              angleString(azimuth, 4).value_or(""));
        altitudeValue->setText(angleString(altitude, 4).value_or(""));
    }
    if (!std::dynamic_pointer_cast<Constellation>(object))
        constellationValue->setText(ConstellationID::constellationAt(d[0], d[1], d[2]).value_or(""));
}

} // namespace orvella
