/*
 * Sets up the Catalog submenu with one entry, which opens the deep-sky object catalogue settings.
 */
#include "screens/settings/CatalogSettingsViewController.h"

#include "screens/settings/DeepSkyObjectCatalogSettings.h"

namespace orvella {

CatalogSettingsViewController::CatalogSettingsViewController() {
    titleKey = "Catalog";
    entries = {
        SettingsEntry::of<DeepSkyObjectCatalogSettings>("Deep Sky Objects", "deepSky"),
    };
}

} // namespace orvella
