#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class ModeSettingsViewController : public SettingsSubScreenViewController {
public:
    ModeSettingsViewController();
};

} // namespace orvella
