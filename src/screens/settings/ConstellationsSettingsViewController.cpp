#include "screens/settings/ConstellationsSettingsViewController.h"

namespace orvella {

ConstellationsSettingsViewController::ConstellationsSettingsViewController() = default;

} // namespace orvella
