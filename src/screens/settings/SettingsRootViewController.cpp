#include "screens/settings/SettingsRootViewController.h"

#include "screens/LocationSettingsViewController.h"
#include "screens/settings/AppearanceViewController.h"

namespace orvella {

SettingsRootViewController::SettingsRootViewController() {
    titleKey = "Settings";
    // One row per line, in this order; the menu shows them sorted by translated title.
    entries = {
        SettingsEntry::of<AppearanceViewController>("Appearance", "appearance"),
        SettingsEntry::of<LocationSettingsViewController>("Location", "location"),
    };
}

} // namespace orvella
