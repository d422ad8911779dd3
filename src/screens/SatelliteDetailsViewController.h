#pragma once
// The details page of an artificial satellite: its rendered picture, names, launch and programme data,
// catalogue numbers, crew, description, the map of its ground track with the present sub-satellite
// point, and the brightness, coordinates and orbit panels. A button opens its viewing opportunities.

#include <functional>
#include <memory>

#include "foundation/Time.h"
#include "screens/DetailsPageViewController.h"
#include "sky/MovingObject.h"

namespace orvella {

class CoordinatesViewController;
class GroundTrackMapView;
class MagnitudeViewController;
class OrbitViewController;

namespace ui {
class Button;
}

class SatelliteDetailsViewController : public DetailsPageViewController {
public:
    MovingObjectPtr object;

    ui::Button* sightingOpportunitiesButton = nullptr;
    ui::Label* groundTrackTitle = nullptr;
    ui::Label* latitudeLabel = nullptr;
    ui::Label* longitudeLabel = nullptr;
    ui::Label* launchVehicleLabel = nullptr;
    ui::Label* fundingLabel = nullptr;
    ui::Label* classLabel = nullptr;
    ui::Label* noradLabel = nullptr;
    ui::Label* cosparLabel = nullptr;
    ui::Label* launchDateLabel = nullptr;
    ui::Label* launchSiteLabel = nullptr;
    ui::Label* massLabel = nullptr;
    ui::Label* crewLabel = nullptr;
    QWidget* crewRow = nullptr;
    ui::Label* descriptionTitle = nullptr;
    ui::Label* descriptionTextView = nullptr;
    GroundTrackMapView* groundTrackMapView = nullptr;
    std::shared_ptr<MagnitudeViewController> magnitudeController;
    std::shared_ptr<CoordinatesViewController> coordinatesController;
    std::shared_ptr<OrbitViewController> orbitController;
    // The device clock as a Julian date: the present sub-satellite point (texts and map marker) is
    // computed for it, not for the sky view's moment. Replaceable before the view loads.
    std::function<double()> deviceClock = [] { return julianDateNow(); };

    static void registerWithObjectModel();

    void localize() override;
    void update() override;
    std::optional<std::string> encyclopediaLink() const override;
    void sightingsTapped();

protected:
    void buildContent() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::unique_ptr<PanelLayout> positionRows_;
};

} // namespace orvella
