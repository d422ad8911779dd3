#include "screens/ObjectScreensRegistry.h"

#include "screens/ConstellationDetailsViewController.h"
#include "screens/DeepSkyDetailsViewController.h"
#include "screens/ExoplanetDetailsViewController.h"
#include "screens/MeteorShowerDetailsViewController.h"
#include "screens/MoonPhaseViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/SatelliteDetailsViewController.h"
#include "screens/SightingsViewController.h"
#include "screens/StarDetailsViewController.h"

namespace orvella {

void registerObjectScreens() {
    ObjectDetailsViewController::registerWithObjectModel();
    StarDetailsViewController::registerWithObjectModel();
    DeepSkyDetailsViewController::registerWithObjectModel();
    ExoplanetDetailsViewController::registerWithObjectModel();
    MeteorShowerDetailsViewController::registerWithObjectModel();
    ConstellationDetailsViewController::registerWithObjectModel();
    SatelliteDetailsViewController::registerWithObjectModel();
    ObjectDetailsViewController::setPageMaker(
        ObjectDetailsViewController::Page::sightings,
        [](const MovingObjectPtr& object) -> std::shared_ptr<ui::ViewController> {
            return std::make_shared<SightingsViewController>(object);
        });
    ObjectDetailsViewController::setPageMaker(
        ObjectDetailsViewController::Page::moonPhase,
        [](const MovingObjectPtr&) -> std::shared_ptr<ui::ViewController> {
            return std::make_shared<MoonPhaseViewController>();
        });
}

} // namespace orvella
