#include "screens/settings/DeepSkyObjectCatalogSettings.h"

namespace orvella {

DeepSkyObjectCatalogSettings::DeepSkyObjectCatalogSettings() = default;

} // namespace orvella
