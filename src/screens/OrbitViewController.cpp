#include "screens/OrbitViewController.h"

#include <cmath>
#include <cstdio>

#include "astro/Orbit.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/NumberFormatter.h"
#include "foundation/Time.h"
#include "screens/OrbitDetailsViewController.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

void OrbitViewController::addRows(PanelLayout& layout) {
    orbitTitle = layout.addTitle("Orbit");
    std::tie(centerRow, centerValue) = layout.addRow("Center");
    std::tie(semiMajorAxisRow, semiMajorAxisValue) = layout.addRow("Semi-major axis");
    std::tie(eccentricityRow, eccentricityValue) = layout.addRow("Eccentricity");
    std::tie(orbitalPeriodRow, orbitalPeriodValue) = layout.addRow("Orbital period");
    std::tie(std::ignore, inclinationValue) = layout.addRow("Inclination");
    std::tie(std::ignore, longitudeOfAscendingNodeValue) = layout.addRow("Longitude of the Ascending Node");
    std::tie(std::ignore, argumentOfPeriapsisValue) = layout.addRow("Argument of Periapsis");
    std::tie(std::ignore, meanAnomalyValue) = layout.addRow("Mean Anomaly");
    std::tie(std::ignore, epochValue) = layout.addRow("Epoch");
    std::tie(periapsisDateRow, periapsisDateValue) = layout.addRow("Periapsis date");
}

void OrbitViewController::update(double, const std::shared_ptr<Location>&) {
    view();
    auto moving = std::dynamic_pointer_cast<MovingObject>(object);
    if (!moving || !moving->orbit) return;
    std::shared_ptr<Orbit> keep;
    const Orbit* orbit = OrbitDetailsViewController::describedOrbit(*moving, keep);
    if (!orbit) return;

    auto parent = moving->parent.lock();
    centerValue->setText(parent ? parent->name() : "");

    // An open orbit (e >= 1) has no semi-major axis to show: the conic's negative "a" is no distance.
    if (auto a = orbit->semiMajorAxis(); a && *a > 0 && !(orbit->eccentricity() >= 1)) {
        MyNumberFormatter formatter(NumberFormatter::withSignificantDigits(9));
        formatter.wordy = false;
        // Taken as light-years, the unit in which a satellite's element set gives it.
        semiMajorAxisValue->setText(DescribeUnits::distanceDetailed(*a, formatter));
    } else {
        semiMajorAxisRow->hide();
    }
    if (auto period = orbit->orbitalPeriod())
        orbitalPeriodValue->setText(durationString(*period));
    else
        orbitalPeriodRow->hide();
    const double e = orbit->eccentricity();
    if (!std::isnan(e)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", e);
        eccentricityValue->setText(text);
    } else {
        eccentricityRow->hide();
    }
    auto angle = [](std::optional<double> radians) { return angleString(radians, 4).value_or(""); };
    inclinationValue->setText(angle(orbit->inclination()));
    longitudeOfAscendingNodeValue->setText(angle(orbit->longitudeOfAscendingNode()));
    argumentOfPeriapsisValue->setText(angle(orbit->argumentOfPerihelion()));
    meanAnomalyValue->setText(angle(orbit->meanAnomaly()));

    const auto dates =
        DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::shortStyle);
    if (auto epoch = orbit->epoch())
        epochValue->setText(dates->stringFromJulianDate(*epoch) + "\nJD " +
                            NumberFormatter::withSignificantDigits(12).string(*epoch).value_or(""));
    else
        epochValue->setText("");
    const double periapsis = orbit->periapsisTime();
    if (periapsis != 0)
        periapsisDateValue->setText(dates->stringFromJulianDate(periapsis));
    else
        periapsisDateRow->hide();
}

} // namespace orvella
