/*
 * Fills the Appearance menu with its title key and its entries, each naming the settings screen it
 * opens. Listing and opening them is left to SettingsViewController.
 */
#include "screens/settings/AppearanceViewController.h"

#include "screens/settings/AccessibilityViewController.h"
#include "screens/settings/CatalogSettingsViewController.h"
#include "screens/settings/ConstellationsSettingsViewController.h"
#include "screens/settings/DeepSkySettingsViewController.h"
#include "screens/settings/GridSettingsViewController.h"
#include "screens/settings/InfoSettingsViewController.h"
#include "screens/settings/ModeSettingsViewController.h"
#include "screens/settings/NightVisionViewController.h"
#include "screens/settings/PlanetSettingsViewController.h"
#include "screens/settings/StarsSettingsViewController.h"

namespace orvella {

AppearanceViewController::AppearanceViewController() {
    // The title is a key, like the entries' titles. The Catalog entry opens
    // CatalogSettingsViewController, which is itself a menu of this kind, so menus nest.
    titleKey = "Appearance";
    // One row per line, in this order; the menu shows them sorted by translated title.
    entries = {
        SettingsEntry::of<StarsSettingsViewController>("Stars", "stars"),
        SettingsEntry::of<ConstellationsSettingsViewController>("Constellations", "constellations"),
        SettingsEntry::of<DeepSkySettingsViewController>("Deep Sky", "deepSky"),
        SettingsEntry::of<PlanetSettingsViewController>("Planets", "planets"),
        SettingsEntry::of<GridSettingsViewController>("Grids", "grids"),
        SettingsEntry::of<NightVisionViewController>("Night Vision", "nightVision"),
        SettingsEntry::of<AccessibilityViewController>("Accessibility", "wheelchair"),
        SettingsEntry::of<ModeSettingsViewController>("Mode", "modeButtonNormal"),
        SettingsEntry::of<InfoSettingsViewController>("Head-up display", "infoButton"),
        SettingsEntry::of<CatalogSettingsViewController>("Catalog", "catalog/deepSky"),
    };
}

} // namespace orvella
