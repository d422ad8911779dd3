#include "screens/settings/DeepSkySettingsViewController.h"

namespace orvella {

DeepSkySettingsViewController::DeepSkySettingsViewController() = default;

} // namespace orvella
