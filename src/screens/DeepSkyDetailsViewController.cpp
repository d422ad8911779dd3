#include "screens/DeepSkyDetailsViewController.h"

#include "astro/Location.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "screens/CoordinatesViewController.h"
#include "screens/MagnitudeViewController.h"
#include "screens/RiseSetViewController.h"
#include "sky/SkyViewState.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace orvella {

void DeepSkyDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("deepSky", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto dso = std::dynamic_pointer_cast<DeepSkyObject>(object);
        if (!dso) return nullptr;
        auto screen = std::make_shared<DeepSkyDetailsViewController>();
        screen->object = dso;
        return screen;
    });
}

std::optional<std::string> DeepSkyDetailsViewController::encyclopediaLink() const {
    return object ? object->wikilink() : std::nullopt;
}

std::string DeepSkyDetailsViewController::title(const DeepSkyObject& object) {
    std::string name = object.name();
    if (!name.empty()) return name;
    auto designations = object.catalogNames();
    return designations.empty() ? std::string() : designations.front();
}

std::string DeepSkyDetailsViewController::diameterText(const DeepSkyObject& object) {
    if (!object.valid_distance()) return "?";
    return DescribeUnits::distance(2.0 * double(object.semiMajorAxis.length()), 4);
}

void DeepSkyDetailsViewController::buildContent() {
    descriptionValue = general().addRow("Description").second;
    auto [row, value] = general().addRow("Class");
    classTitle = row->findChild<ui::Label*>();
    classValue = value;
    diameterValue = general().addRow("Diameter").second;
    angularDiameterValue = general().addRow("Angular diameter").second;
}

void DeepSkyDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    magnitudeController = embedPanel<MagnitudeViewController>(object);
    riseSetController = embedPanel<RiseSetViewController>(object);
    coordinatesController = embedPanel<CoordinatesViewController>(object);
    if (!object) return;
    PicturePtr picture = object->bundleThumbnail();
    if (!picture) picture = object->categoryThumbnail();
    if (!picture) picture = object->snapshotImage(Vec2d(96, 96));
    setPicture(picture);
    setCornerRadius(imageView(), 8);
    imageView()->setClipsToBounds(true);
    fetchRemotePicture(object->uniqueId());
}

void DeepSkyDetailsViewController::localize() {
    setTitle(localizedString("Deep Sky"));
    if (!object) return;
    titleView()->setText(title(*object));
    subTitleView()->setText(object->otherNames().value_or(""));
    descriptionValue->setText(object->basicDescription().value_or(""));
    // The caption names the classification scheme of the object's kind; the panel's own localisation
    // would put back the generic key.
    if (classTitle) classTitle->setText(object->classificationDescription());
    classValue->setText(object->classification.value_or(""));
    diameterValue->setText(diameterText(*object));
    angularDiameterValue->setText(object->apparentDimensionsString());
}

void DeepSkyDetailsViewController::update() {
    if (coordinatesController)
        coordinatesController->update(SkyViewState::upToDateJulianDate(), Location::current());
}

} // namespace orvella
