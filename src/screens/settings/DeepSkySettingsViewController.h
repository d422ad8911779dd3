#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class DeepSkySettingsViewController : public SettingsSubScreenViewController {
public:
    DeepSkySettingsViewController();
};

} // namespace orvella
