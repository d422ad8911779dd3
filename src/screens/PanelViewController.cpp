#include "screens/PanelViewController.h"

#include "sky/SkyViewState.h"
#include "ui/kit/View.h"

namespace orvella {

void PanelViewControllerBase::loadView() {
    layout_ = std::make_unique<PanelLayout>();
    addRows(*layout_);
    setView(layout_->view());
}

void PanelViewControllerBase::localize() {
    view();
    layout_->localize();
}

void PanelViewControllerBase::update() {
    update(SkyViewState::upToDateJulianDate(), Location::current());
}

void PanelViewControllerBase::viewWillAppear(bool) {
    localize();
    update();
}

} // namespace orvella
