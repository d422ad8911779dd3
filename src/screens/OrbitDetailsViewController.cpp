#include "screens/OrbitDetailsViewController.h"

#include "astro/Orbit.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"
#include "platform/Timer.h"
#include "sky/SkyViewState.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/TableView.h"

namespace orvella {

OrbitDetailsViewController::~OrbitDetailsViewController() {
    if (timer_) timer_->invalidate();
}

const Orbit* OrbitDetailsViewController::describedOrbit(const MovingObject& object,
                                                        std::shared_ptr<Orbit>& keepAlive) {
    keepAlive = object.meanOrbit();
    if (keepAlive) return keepAlive.get();
    return object.orbit ? &object.orbit->precise() : nullptr;
}

void OrbitDetailsViewController::loadView() {
    tableView_ = new ui::TableView(ui::TableView::Style::grouped);
    delegate_.attach(*tableView_);
    setView(tableView_);
}

void OrbitDetailsViewController::viewDidLoad() {
    addBackground(view());
    addCloseButton(shared_from_this());
}

void OrbitDetailsViewController::viewWillAppear(bool) {
    update();
    if (timer_) timer_->invalidate();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    timer_ = Timer::scheduled(1.0, true, [weak](Timer&) {
        if (auto self = std::dynamic_pointer_cast<OrbitDetailsViewController>(weak.lock())) self->update();
    });
}

void OrbitDetailsViewController::viewWillDisappear(bool) {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void OrbitDetailsViewController::update() {
    view();
    setTitle(localizedString("Orbit"));
    delegate_.sections.clear();
    if (object && object->orbit) {
        // The sky view's date, brought up to date first: frames stop while the page covers the sky.
        const double t = SkyViewState::upToDateJulianDate();
        std::shared_ptr<Orbit> keep;
        const Orbit* orbit = describedOrbit(*object, keep);
        ObjectDetailsDelegate::Section section =
            orbit ? orbit->detailsSectionAtTime(t) : ObjectDetailsDelegate::Section{};
        ObjectDetailsDelegate::Entry velocity;
        velocity.title = localizedString("Velocity");
        velocity.subTitle =
            DescribeUnits::speed(object->orbit->velocityAtTime(t).length() * MovingObject::kLightYearsPerAU,
                                 NumberFormatter::withSignificantDigits(6));
        section.entries.push_back(std::move(velocity));
        delegate_.sections.push_back(std::move(section));
    }
    tableView_->reloadData();
}

} // namespace orvella
