#include "screens/settings/GridSettingsViewController.h"

namespace orvella {

GridSettingsViewController::GridSettingsViewController() = default;

} // namespace orvella
