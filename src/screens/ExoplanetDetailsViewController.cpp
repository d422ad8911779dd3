#include "screens/ExoplanetDetailsViewController.h"

#include <cmath>

#include "astro/Location.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DetailsFormatting.h"
#include "screens/RiseSetViewController.h"
#include "sky/SkyViewState.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

const char* const kRowKeys[ExoplanetDetailsViewController::kRowCount] = {
    "Mass",           "Minimum mass", "Radius",      "Temperature",       "Semi-major axis",
    "Orbital period", "Eccentricity", "Inclination", "Time of periastron"};

double valueOf(const Exoplanet& p, ExoplanetDetailsViewController::Row row) {
    using Row = ExoplanetDetailsViewController::Row;
    switch (row) {
    case Row::mass:
        return p.mass_m_J;
    case Row::msini:
        return p.msini_m_J;
    case Row::radius:
        return p.radius_r_J;
    case Row::temperature:
        return p.temperature;
    case Row::semiMajorAxis:
        return p.semiMajorAxis_au;
    case Row::orbitalPeriod:
        return p.orbitalPeriod_d;
    case Row::eccentricity:
        return p.eccentricity;
    case Row::inclination:
        return p.inclination_deg;
    case Row::periastronTime:
        return p.periastronTime_JD;
    }
    return std::nan("");
}

} // namespace

void ExoplanetDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("exoplanet", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto planet = std::dynamic_pointer_cast<Exoplanet>(object);
        if (!planet) return nullptr;
        auto screen = std::make_shared<ExoplanetDetailsViewController>();
        screen->object = planet;
        return screen;
    });
}

std::optional<std::string> ExoplanetDetailsViewController::rowText(const Exoplanet& planet, Row row) {
    double x = valueOf(planet, row);
    if (std::isnan(x)) return std::nullopt;
    const std::string jupiter = localizedString("Jupiter");
    switch (row) {
    case Row::mass:
    case Row::msini:
    case Row::radius:
        return details::format("%0.4f \u00D7 ", x) + jupiter;
    case Row::temperature:
        return details::format("%0.1f K", x);
    case Row::semiMajorAxis:
        return details::format("%0.4f AU", x);
    case Row::orbitalPeriod:
        return details::format("%0.6f ", x) + localizedString("days");
    case Row::eccentricity:
        return details::format("%0.6f", x);
    case Row::inclination:
        return details::format("%0.1f \u00B0", x);
    case Row::periastronTime: {
        static const auto day = DateFormatter::withPattern("MMM d yyyy", "", "");
        static const auto time =
            DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
        return day->stringFromJulianDate(x) + "\n" + time->stringFromJulianDate(x);
    }
    }
    return std::nullopt;
}

std::vector<std::string> ExoplanetDetailsViewController::names(const Exoplanet& planet) {
    if (planet.properName && !planet.properName->empty()) return {*planet.properName, planet.commonName};
    return {planet.commonName};
}

void ExoplanetDetailsViewController::buildContent() {
    discoveryYearValue = general().addRow("Discovery year").second;
    discoveryMethodValue = general().addRow("Discovery method").second;
    for (int i = 0; i < kRowCount; ++i) {
        auto [row, value] = general().addRow(kRowKeys[i]);
        rows[i] = row;
        values[i] = value;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto makeButton = [this, weak](void (ExoplanetDetailsViewController::*action)()) {
        auto* button = new ui::Button;
        button->addAction(ui::ControlEvent::touchUpInside, [weak, action] {
            if (auto self = std::dynamic_pointer_cast<ExoplanetDetailsViewController>(weak.lock()))
                ((*self).*action)();
        });
        addContent(button);
        return button;
    };
    dataExplorerButton = makeButton(&ExoplanetDetailsViewController::exoplanetDataExplorerTapped);
    encyclopediaButton = makeButton(&ExoplanetDetailsViewController::exoplanetEncyclopediaTapped);
}

void ExoplanetDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    coordinatesController = embedPanel<CoordinatesViewController>(object);
    riseSetController = embedPanel<RiseSetViewController>(object);
    setPicture(object ? object->categoryThumbnail() : nullptr, true);
}

void ExoplanetDetailsViewController::localize() {
    setTitle(localizedString("Exoplanet"));
    dataExplorerButton->setTitle(localizedString("Exoplanet Data Explorer"));
    encyclopediaButton->setTitle(localizedString("Exoplanet Encyclopaedia"));
    if (!object) return;
    auto all = names(*object);
    titleView()->setText(all.front());
    std::vector<std::string> rest(all.begin() + 1, all.end());
    subTitleView()->setText(joinStrings(rest, ", "));
}

void ExoplanetDetailsViewController::viewWillAppear(bool animated) {
    DetailsPageViewController::viewWillAppear(animated);
    if (!object) return;
    discoveryYearValue->setText(object->discoveryDate);
    discoveryMethodValue->setText(object->detectionMethod);
    for (int i = 0; i < kRowCount; ++i) {
        auto text = rowText(*object, Row(i));
        rows[i]->setVisible(text.has_value());
        if (text) values[i]->setText(*text);
    }
}

void ExoplanetDetailsViewController::update() {
    if (coordinatesController)
        coordinatesController->update(SkyViewState::upToDateJulianDate(), Location::current());
}

void ExoplanetDetailsViewController::exoplanetDataExplorerTapped() {
    if (object) openPage(object->exoplanetDataExplorerLink);
}

void ExoplanetDetailsViewController::exoplanetEncyclopediaTapped() {
    if (object) openPage(object->exoplanetEncyclopediaLink);
}

} // namespace orvella
