#pragma once
// A child panel of fixed rows describing a moving object's orbit: centre body, semi-major axis,
// eccentricity, period, inclination, ascending node, argument of periapsis, mean anomaly, epoch and
// periapsis date. Rows an orbit lacks are hidden and stay hidden.

#include <memory>

#include "screens/PanelViewController.h"
#include "sky/MovingObject.h"

namespace orvella {

// `object` is a moving object with an orbit.
class OrbitViewController : public PanelViewController {
public:
    ui::Label* orbitTitle = nullptr;
    ui::Label* centerValue = nullptr;
    ui::Label* semiMajorAxisValue = nullptr;
    ui::Label* eccentricityValue = nullptr;
    ui::Label* orbitalPeriodValue = nullptr;
    ui::Label* inclinationValue = nullptr;
    ui::Label* longitudeOfAscendingNodeValue = nullptr;
    ui::Label* argumentOfPeriapsisValue = nullptr;
    ui::Label* meanAnomalyValue = nullptr;
    ui::Label* epochValue = nullptr;
    ui::Label* periapsisDateValue = nullptr;
    QWidget* centerRow = nullptr;
    QWidget* semiMajorAxisRow = nullptr;
    QWidget* eccentricityRow = nullptr;
    QWidget* orbitalPeriodRow = nullptr;
    QWidget* periapsisDateRow = nullptr;

    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

protected:
    void addRows(PanelLayout& layout) override;
};

} // namespace orvella
