#pragma once
// The details page of an exoplanet: names, discovery, physical and orbital values (rows without a value
// are hidden), the coordinates and rise/transit/set panels, and links to the planet's pages in an
// exoplanet archive and an exoplanet encyclopaedia.

#include <memory>
#include <optional>
#include <string>

#include "screens/DetailsPageViewController.h"
#include "sky/Exoplanet.h"

namespace orvella {

class CoordinatesViewController;
class RiseSetViewController;

namespace ui {
class Button;
}

class ExoplanetDetailsViewController : public DetailsPageViewController {
public:
    ExoplanetPtr object;

    enum class Row {
        mass,
        msini,
        radius,
        temperature,
        semiMajorAxis,
        orbitalPeriod,
        eccentricity,
        inclination,
        periastronTime
    };
    static constexpr int kRowCount = 9;

    ui::Label* discoveryYearValue = nullptr;
    ui::Label* discoveryMethodValue = nullptr;
    QWidget* rows[kRowCount] = {};
    ui::Label* values[kRowCount] = {};
    ui::Button* dataExplorerButton = nullptr;
    ui::Button* encyclopediaButton = nullptr;
    std::shared_ptr<CoordinatesViewController> coordinatesController;
    std::shared_ptr<RiseSetViewController> riseSetController;

    static void registerWithObjectModel();

    void localize() override;
    void update() override;

    // A row's text, or nothing when the planet has no value for it (not a number).
    static std::optional<std::string> rowText(const Exoplanet& planet, Row row);
    // The planet's names: the proper name first when it has one, then the catalogue name.
    static std::vector<std::string> names(const Exoplanet& planet);

    void exoplanetDataExplorerTapped();
    void exoplanetEncyclopediaTapped();

protected:
    void buildContent() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
