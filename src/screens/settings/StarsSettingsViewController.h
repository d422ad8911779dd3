#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class StarsSettingsViewController : public SettingsSubScreenViewController {
public:
    StarsSettingsViewController();
};

} // namespace orvella
