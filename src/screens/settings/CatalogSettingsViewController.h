#pragma once
// The "Catalog" menu: the settings of the catalogue lists (the deep-sky catalogue filter).

#include "screens/settings/SettingsViewController.h"

namespace orvella {

class CatalogSettingsViewController : public SettingsViewController {
public:
    CatalogSettingsViewController();
};

} // namespace orvella
