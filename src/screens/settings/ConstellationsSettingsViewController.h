#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class ConstellationsSettingsViewController : public SettingsSubScreenViewController {
public:
    ConstellationsSettingsViewController();
};

} // namespace orvella
