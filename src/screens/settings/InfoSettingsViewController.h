#pragma once

#include "ui/kit/ViewController.h"

namespace orvella {

class InfoSettingsViewController : public ui::ViewController {
public:
    InfoSettingsViewController();
};

} // namespace orvella
