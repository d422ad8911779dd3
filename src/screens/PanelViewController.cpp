#include "screens/PanelViewController.h"

#include "sky/SkyViewState.h"
#include "ui/kit/View.h"

namespace orvella {

void PanelViewController::loadView() {
    layout_ = std::make_unique<PanelLayout>();
    addRows(*layout_);
    setView(layout_->view());
}

void PanelViewController::localize() {
    view();
    layout_->localize();
}

void PanelViewController::update() {
    update(SkyViewState::currentJulianDate(), Location::current());
}

void PanelViewController::viewWillAppear(bool) {
    localize();
    update();
}

} // namespace orvella
