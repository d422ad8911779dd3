#pragma once
// The root settings menu ("Settings"), at the bottom of the main screen's settings navigation.

#include "screens/settings/SettingsViewController.h"

namespace orvella {

class SettingsRootViewController : public SettingsViewController {
public:
    SettingsRootViewController();
};

} // namespace orvella
