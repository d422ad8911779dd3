#include "screens/PanelViewController.h"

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

void PanelViewController::viewWillAppear(bool) {
    localize();
    update();
}

} // namespace orvella
