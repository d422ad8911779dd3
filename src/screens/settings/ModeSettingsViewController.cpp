#include "screens/settings/ModeSettingsViewController.h"

namespace orvella {

ModeSettingsViewController::ModeSettingsViewController() = default;

} // namespace orvella
