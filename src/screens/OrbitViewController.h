#pragma once
// A child panel of fixed rows describing a moving object's orbit: centre body, semi-major axis,
// eccentricity, period, inclination, ascending node, argument of periapsis, mean anomaly, epoch and
// periapsis date. Rows an orbit lacks are hidden and stay hidden.

#include <memory>

#include "screens/PanelLayout.h"
#include "sky/MovingObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class OrbitViewController : public ui::ViewController {
public:
    std::shared_ptr<CelestialObject> object; // a moving object with an orbit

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

    virtual void localize();
    virtual void update();

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> layout_;
};

} // namespace orvella
