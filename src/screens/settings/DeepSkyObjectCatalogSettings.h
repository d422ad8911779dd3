#pragma once

#include "ui/kit/ViewController.h"

namespace orvella {

class DeepSkyObjectCatalogSettings : public ui::ViewController {
public:
    DeepSkyObjectCatalogSettings();
};

} // namespace orvella
