#pragma once
// A child panel showing where a sky object stands for the observer at the sky view's date: right
// ascension and declination, distance, azimuth with its compass point, altitude and constellation. The
// embedding screen sets `object`, shows the panel's view in its column and hands it the date and the
// location it read when it refreshes; the panel has no timer of its own.

#include <memory>

#include "screens/PanelViewController.h"

namespace orvella {

class CoordinatesViewController : public PanelViewController {
public:
    ui::Label* raValue = nullptr;
    ui::Label* decValue = nullptr;
    ui::Label* distanceValue = nullptr;
    ui::Label* azimuthValue = nullptr;
    ui::Label* altitudeValue = nullptr;
    ui::Label* constellationValue = nullptr;
    QWidget* distanceRow = nullptr;
    QWidget* constellationRow = nullptr;

    // Recomputes and writes the six values.
    using PanelViewControllerBase::update;
    void update(double t, const std::shared_ptr<Location>& location) override;

    // The azimuth, from north through east in (0, 2 pi] (due north is 2 pi), of a direction with north
    // and west components n and w.
    static double azimuthFromNorth(double north, double west);

protected:
    void addRows(PanelLayout& layout) override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
