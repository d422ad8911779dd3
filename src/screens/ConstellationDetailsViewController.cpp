#include "screens/ConstellationDetailsViewController.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "astro/Location.h"
#include "foundation/Localization.h"
#include "platform/Translate.h"
#include "screens/CoordinatesViewController.h"
#include "screens/RiseSetViewController.h"
#include "sky/SkyViewState.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace orvella {

void ConstellationDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("constellation", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto constellation = std::dynamic_pointer_cast<Constellation>(object);
        if (!constellation) return nullptr;
        auto screen = std::make_shared<ConstellationDetailsViewController>();
        screen->constellation = constellation;
        return screen;
    });
}

std::optional<std::string> ConstellationDetailsViewController::encyclopediaLink() const {
    return constellation ? constellation->wikilink() : std::nullopt;
}

std::string ConstellationDetailsViewController::areaText(float squareDegrees) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(3) << std::setw(8) << double(squareDegrees) << " deg\u00B2";
    return out.str();
}

std::string ConstellationDetailsViewController::otherForm(const Constellation& constellation,
                                                          bool latinPreferred) {
    if (latinPreferred)
        return Translate::usingDictionary(constellation.names, constellation.commonName).value_or("");
    return constellation.commonName.value_or("");
}

void ConstellationDetailsViewController::buildContent() {
    setPictureSize(160, 160);
    abbreviationValue = general().addRow("Abbreviation").second;
    genitiveValue = general().addRow("Genitive").second;
    areaValue = general().addRow("Area").second;
}

void ConstellationDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    riseSetController = embedPanel<RiseSetViewController>(constellation);
    coordinatesController = embedPanel<CoordinatesViewController>(constellation);
}

void ConstellationDetailsViewController::localize() {
    setTitle(localizedString("Constellation"));
    if (!constellation) return;
    titleView()->setText(constellation->name());
    subTitleView()->setText(otherForm(*constellation, SkyViewState::currentLatinConstellationNames()));
    abbreviationValue->setText(constellation->abbreviation.value_or(""));
    genitiveValue->setText(constellation->genitive.value_or(""));
    areaValue->setText(areaText(constellation->area));
}

void ConstellationDetailsViewController::viewWillAppear(bool animated) {
    DetailsPageViewController::viewWillAppear(animated);
    setPicture(constellation ? constellation->image() : nullptr, true);
}

void ConstellationDetailsViewController::update() {
    if (coordinatesController)
        coordinatesController->update(SkyViewState::upToDateJulianDate(), Location::current());
}

} // namespace orvella
