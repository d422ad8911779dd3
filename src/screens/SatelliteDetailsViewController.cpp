#include "screens/SatelliteDetailsViewController.h"

#include <QVBoxLayout>

#include "astro/Location.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "foundation/MyNumberFormatter.h"
#include "foundation/NumberFormatter.h"
#include "foundation/Time.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "screens/CoordinatesViewController.h"
#include "screens/GroundTrackMapView.h"
#include "screens/MagnitudeViewController.h"
#include "screens/OrbitViewController.h"
#include "screens/SightingsViewController.h"
#include "sky/MovingObjectCodable.h"
#include "sky/SkyViewState.h"
#include "ui/QtConversion.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"

namespace orvella {

void SatelliteDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("satellite", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto satellite = std::dynamic_pointer_cast<MovingObject>(object);
        if (!satellite) return nullptr;
        auto screen = std::make_shared<SatelliteDetailsViewController>();
        screen->object = satellite;
        return screen;
    });
}

std::optional<std::string> SatelliteDetailsViewController::encyclopediaLink() const {
    return object ? object->wikilink() : std::nullopt;
}

void SatelliteDetailsViewController::buildContent() {
    auto& rows = general();
    launchVehicleLabel = rows.addRow("Launch vehicle").second;
    fundingLabel = rows.addRow("Funding").second;
    classLabel = rows.addRow("Class").second;
    noradLabel = rows.addRow("NORAD").second;
    cosparLabel = rows.addRow("COSPAR").second;
    launchDateLabel = rows.addRow("Launch date").second;
    launchSiteLabel = rows.addRow("Launch site").second;
    massLabel = rows.addRow("Mass").second;
    auto crew = rows.addRow("Crew");
    crewRow = crew.first;
    crewLabel = crew.second;
    descriptionTitle = rows.addTitle("Description");
    descriptionTextView = new ui::Label;
    descriptionTextView->setWordWrap(true);
    descriptionTextView->setTextColor(QColor(Qt::lightGray));
    descriptionTextView->setContentsMargins(12, 0, 12, 0);
    addContent(descriptionTextView);

    auto* track = new QWidget;
    auto* column = new QVBoxLayout(track);
    column->setContentsMargins(12, 0, 12, 0);
    groundTrackTitle = new ui::Label;
    groundTrackTitle->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    groundTrackTitle->setFont(QFont("Helvetica", 16, QFont::Bold));
    column->addWidget(groundTrackTitle);
    groundTrackMapView = new GroundTrackMapView;
    column->addWidget(groundTrackMapView);
    addContent(track);
    PanelLayout* place = new PanelLayout;
    latitudeLabel = place->addRow("Latitude").second;
    longitudeLabel = place->addRow("Longitude").second;
    addContent(place->view());
    positionRows_.reset(place);

    sightingOpportunitiesButton = new ui::Button;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    sightingOpportunitiesButton->addAction(ui::ControlEvent::touchUpInside, [weak] {
        if (auto self = std::dynamic_pointer_cast<SatelliteDetailsViewController>(weak.lock()))
            self->sightingsTapped();
    });
    addContent(sightingOpportunitiesButton);
}

void SatelliteDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    if (object) {
        groundTrackMapView->o = object;
        groundTrackMapView->deviceClock = deviceClock;
        groundTrackMapView->path =
            GroundTrackMapView::computeTrack(*object, SkyViewState::currentJulianDate());
    }
    magnitudeController = embedPanel<MagnitudeViewController>(object);
    coordinatesController = embedPanel<CoordinatesViewController>(object);
    orbitController = embedPanel<OrbitViewController>(object);
}

void SatelliteDetailsViewController::viewWillAppear(bool animated) {
    DetailsPageViewController::viewWillAppear(animated);
    groundTrackMapView->startUpdating();
    descriptionTextView->setText(object ? object->satelliteDescription().value_or("") : "");
}

void SatelliteDetailsViewController::viewWillDisappear(bool animated) {
    DetailsPageViewController::viewWillDisappear(animated);
    groundTrackMapView->stopUpdating();
}

void SatelliteDetailsViewController::localize() {
    setTitle(localizedString("Satellite"));
    sightingOpportunitiesButton->setTitle(localizedString("Sightings"));
    groundTrackTitle->setText(localizedString("Ground track"));
    positionRows_->localize();
    descriptionTitle->setText(localizedString("Description"));
}

void SatelliteDetailsViewController::update() {
    if (!object) return;
    MovingObject& satellite = *object;
    const double t = SkyViewState::upToDateJulianDate();
    auto location = Location::current();
    setPicture(satellite.renderImage(false, Vec2d(96, 96), SkyViewState::currentCameraPosition(),
                                     SkyViewState::currentCameraUp(), t));
    titleView()->setText(Translate::usingDictionary(satellite.names, std::nullopt).value_or("?"));
    auto designations = satellite.designations();
    subTitleView()->setText(designations.empty() ? "" : designations.front());
    // Where the satellite is now by the device clock, over the body it circles, whatever moment the sky
    // shows; the texts stay as they were when that body is not a moving object.
    if (auto body = std::dynamic_pointer_cast<MovingObject>(satellite.parent.lock())) {
        Vec2d point = GroundTrackMapView::subSatellitePoint(*body, satellite,
                                                            deviceClock ? deviceClock() : julianDateNow());
        latitudeLabel->setText(latitudeString(point.y()));
        longitudeLabel->setText(longitudeString(point.x()));
    }
    auto nations = satellite.nations();
    fundingLabel->setText(nations ? joinStrings(localizedStrings(*nations), "\n") : "-");
    classLabel->setText(joinStrings(localizedStrings(satellite.disciplines()), "\n"));
    auto launch = satellite.launchDate();
    launchDateLabel->setText(launch ? MovingObject::launchDateFormatter().string(*launch) : "-");
    launchSiteLabel->setText(satellite.launchSite());
    launchVehicleLabel->setText(satellite.launchVehicle());
    if (satellite.data && satellite.data->mass_kg) {
        MyNumberFormatter formatter(NumberFormatter::withSignificantDigits(3));
        massLabel->setText(
            DescribeUnits::mass(*satellite.data->mass_kg * 1.6743771735508686e-25, formatter, std::nullopt)
                .stringWithSuperscripts());
    } else {
        massLabel->setText("-");
    }
    long long norad = satellite.data && satellite.data->norad ? *satellite.data->norad : 0;
    noradLabel->setText(std::to_string(norad));
    cosparLabel->setText(satellite.cospar().value_or(""));
    auto crew = satellite.crew();
    crewRow->setVisible(!crew.empty());
    crewLabel->setText(joinStrings(crew, "\n"));
    if (magnitudeController) magnitudeController->update(t, location);
    if (coordinatesController) coordinatesController->update(t, location);
}

void SatelliteDetailsViewController::sightingsTapped() {
    auto* navigation = navigationController();
    if (!navigation || !object) return;
    navigation->pushViewController(std::make_shared<SightingsViewController>(object), true);
}

} // namespace orvella
