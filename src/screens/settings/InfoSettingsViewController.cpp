#include "screens/settings/InfoSettingsViewController.h"

namespace orvella {

InfoSettingsViewController::InfoSettingsViewController() = default;

} // namespace orvella
