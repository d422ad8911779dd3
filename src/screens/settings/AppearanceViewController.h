#pragma once
// The "Appearance" menu: what the sky shows and how, and the catalogue settings.

#include "screens/settings/SettingsViewController.h"

namespace orvella {

class AppearanceViewController : public SettingsViewController {
public:
    AppearanceViewController();
};

} // namespace orvella
