#pragma once
// The details page of a constellation: its artwork, its name in the preferred form with the other form
// beneath, abbreviation, genitive and area, and the rise/transit/set and coordinates panels of its
// centre.

#include <memory>

#include "screens/DetailsPageViewController.h"
#include "sky/Constellation.h"

namespace orvella {

class CoordinatesViewController;
class RiseSetViewController;

class ConstellationDetailsViewController : public DetailsPageViewController {
public:
    ConstellationPtr constellation;

    ui::Label* abbreviationValue = nullptr;
    ui::Label* genitiveValue = nullptr;
    ui::Label* areaValue = nullptr;
    std::shared_ptr<RiseSetViewController> riseSetController;
    std::shared_ptr<CoordinatesViewController> coordinatesController;

    static void registerWithObjectModel();

    void localize() override;
    void update() override;
    std::optional<std::string> encyclopediaLink() const override;

    // "%8.3f deg²" with a point as decimal separator whatever the locale.
    static std::string areaText(float squareDegrees);
    // The name in the form not shown as the title.
    static std::string otherForm(const Constellation& constellation, bool latinPreferred);

protected:
    void buildContent() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
