#include "screens/settings/StarsSettingsViewController.h"

namespace orvella {

StarsSettingsViewController::StarsSettingsViewController() = default;

} // namespace orvella
