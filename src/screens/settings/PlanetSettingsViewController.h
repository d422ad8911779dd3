#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class PlanetSettingsViewController : public SettingsSubScreenViewController {
public:
    PlanetSettingsViewController();
};

} // namespace orvella
