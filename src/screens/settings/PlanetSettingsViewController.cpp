#include "screens/settings/PlanetSettingsViewController.h"

namespace orvella {

PlanetSettingsViewController::PlanetSettingsViewController() = default;

} // namespace orvella
