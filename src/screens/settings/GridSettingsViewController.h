#pragma once

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class GridSettingsViewController : public SettingsSubScreenViewController {
public:
    GridSettingsViewController();
};

} // namespace orvella
