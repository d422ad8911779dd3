/*
 * Fills the root menu with its ten rows. Each row pairs a title translation key and an icon name
 * with a factory that builds a fresh screen of the given type whenever the row is chosen. The
 * title key "Settings" and the entries vector are members inherited from SettingsViewController,
 * which presents them. Only keys are stored here, so the titles follow the current language each
 * time they are read.
 */
#include "screens/settings/SettingsRootViewController.h"

#include "screens/LocationSettingsViewController.h"
#include "screens/settings/AboutViewController.h"
#include "screens/settings/AppearanceViewController.h"
#include "screens/settings/CompassSettingsViewController.h"
#include "screens/settings/FeedbackViewController.h"
#include "screens/settings/LanguageSettingsViewController.h"
#include "screens/settings/NotificationSettingsViewController.h"
#include "screens/settings/SoundSettingsViewController.h"
#include "screens/settings/TimeSettingsViewController.h"
#include "screens/settings/UnitsSettingsViewController.h"

namespace orvella {

SettingsRootViewController::SettingsRootViewController() {
    titleKey = "Settings";
    // One row per line, in this order; the menu shows them sorted by translated title.
    entries = {
        SettingsEntry::of<NotificationSettingsViewController>("Notifications", "bell"),
        SettingsEntry::of<AppearanceViewController>("Appearance", "appearance"),
        SettingsEntry::of<LocationSettingsViewController>("Location", "location"),
        SettingsEntry::of<TimeSettingsViewController>("Time", "time"),
        SettingsEntry::of<CompassSettingsViewController>("Compass", "compassSettings"),
        SettingsEntry::of<LanguageSettingsViewController>("Language", "language"),
        SettingsEntry::of<SoundSettingsViewController>("Sound", "sound"),
        SettingsEntry::of<FeedbackViewController>("Feedback", "feedback"),
        SettingsEntry::of<AboutViewController>("About", "launchImage"),
        SettingsEntry::of<UnitsSettingsViewController>("Units", "ruler"),
    };
}

} // namespace orvella
