#pragma once
// The details page of a galaxy, cluster or nebula: its picture, names, general information
// (description, classification, true diameter, angular size) and the magnitude, rise/transit/set and
// coordinates panels.

#include <memory>

#include "screens/DetailsPageViewController.h"
#include "sky/DeepSkyObject.h"

namespace orvella {

class CoordinatesViewController;
class MagnitudeViewController;
class RiseSetViewController;

class DeepSkyDetailsViewController : public DetailsPageViewController {
public:
    DeepSkyObjectPtr object;

    ui::Label* descriptionValue = nullptr;
    ui::Label* classTitle = nullptr;
    ui::Label* classValue = nullptr;
    ui::Label* diameterValue = nullptr;
    ui::Label* angularDiameterValue = nullptr;
    std::shared_ptr<MagnitudeViewController> magnitudeController;
    std::shared_ptr<RiseSetViewController> riseSetController;
    std::shared_ptr<CoordinatesViewController> coordinatesController;

    static void registerWithObjectModel();

    void localize() override;
    void update() override;
    std::optional<std::string> encyclopediaLink() const override;

    // The name in the interface language; without one, the first catalogue designation.
    static std::string title(const DeepSkyObject& object);
    // The true diameter in the user's units, or "?" without a valid distance.
    static std::string diameterText(const DeepSkyObject& object);

protected:
    void buildContent() override;
    void viewDidLoad() override;
};

} // namespace orvella
